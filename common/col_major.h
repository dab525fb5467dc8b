#pragma once
// Column-major matrix view with 1-based indices, the storage of every matrix in
// the system: element (i, j) lies at (i - 1) + ld * (j - 1) from the start.
// The view does not own its data. Indices are checked against the span only by
// an assert (debug builds); callers keep 1 <= i <= ld and j within the columns.
#include <cassert>
#include <cstddef>
#include <span>

namespace wexla {

template <class T>
class ColMajorView {
public:
  ColMajorView(std::span<T> data, int ld) : data_(data), ld_(ld) {}
  T& operator()(int i, int j) const {
    const std::size_t k = static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(ld_) * (j - 1);
    assert(i >= 1 && j >= 1 && k < data_.size());
    return data_[k];
  }
  int ld() const { return ld_; }
  std::span<T> data() const { return data_; }

private:
  std::span<T> data_;
  int ld_;
};

template <class T>
ColMajorView(std::span<T>, int) -> ColMajorView<T>;

}  // namespace wexla
