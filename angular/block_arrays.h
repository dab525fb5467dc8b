#pragma once
// Storage of the projection blocks of a rotating-molecule angular basis: arrays
// with the block index k = 0 .. 7 (the projection of J on the body-fixed axis)
// first, running fastest. angheg.h fills them; these views give the caller and
// the routine the same 1-based element access.
#include <cassert>
#include <cstddef>
#include <span>

namespace wexla {

inline constexpr int kBlocks = 8;         // projections k = 0 .. 7
inline constexpr int kBlockPoints = 120;  // most angular points per block

// Values needed by a BlockMatrices array: 8 x 120 x 120.
inline constexpr std::size_t kBlockMatricesSize = static_cast<std::size_t>(kBlocks) * kBlockPoints * kBlockPoints;

// xk(k, i), k = 0 .. 7, i = 1 .. (size / 8): element k + 8 (i - 1). For n points
// per block the storage needs 8 n values.
class BlockPoints {
public:
  explicit BlockPoints(std::span<double> data) : data_(data) {}
  double& operator()(int k, int i) const {
    const std::size_t pos = static_cast<std::size_t>(k) + static_cast<std::size_t>(kBlocks) * (i - 1);
    assert(k >= 0 && k < kBlocks && i >= 1 && pos < data_.size());
    return data_[pos];
  }
  std::span<double> data() const { return data_; }

private:
  std::span<double> data_;
};

// a(k, j, i), k = 0 .. 7, j, i = 1 .. 120: element k + 8 ((j - 1) + 120 (i - 1)),
// so that a(k, ., .) is the 120 x 120 column-major matrix of block k, interleaved
// with the other blocks. The storage holds kBlockMatricesSize values.
class BlockMatrices {
public:
  explicit BlockMatrices(std::span<double> data) : data_(data) { assert(data_.size() >= kBlockMatricesSize); }
  double& operator()(int k, int j, int i) const {
    assert(k >= 0 && k < kBlocks && j >= 1 && j <= kBlockPoints && i >= 1 && i <= kBlockPoints);
    return data_[static_cast<std::size_t>(k) +
                 static_cast<std::size_t>(kBlocks) *
                     (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(kBlockPoints) * (i - 1))];
  }
  std::span<double> data() const { return data_; }

private:
  std::span<double> data_;
};

}  // namespace wexla
