#include "angular/angheg.h"

#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>

#include "angular/gsleg.h"
#include "common/col_major.h"

namespace wexla {
namespace {

constexpr int kDegrees = kBlockPoints + 1;  // degrees 0 .. 120

// Point functions of every block by degree: (k, l, i), k = 0 .. 7, l = 0 .. 120,
// i = 1 .. 120, block fastest. (k, l, i) is the coefficient of Pbar_l^k in the
// function of point i of block k.
class DegreeTable {
public:
  explicit DegreeTable(std::span<double> data) : data_(data) {}
  double& operator()(int k, int l, int i) const {
    assert(k >= 0 && k < kBlocks && l >= 0 && l < kDegrees && i >= 1 && i <= kBlockPoints);
    return data_[static_cast<std::size_t>(k) +
                 static_cast<std::size_t>(kBlocks) *
                     (static_cast<std::size_t>(l) + static_cast<std::size_t>(kDegrees) * (i - 1))];
  }

private:
  std::span<double> data_;
};

// Persistent work storage: the kinetic matrix and the point functions of the
// block in hand (leading dimension 120), and every block's functions by degree.
std::array<double, kBlockPoints * kBlockPoints> tang1;
std::array<double, kBlockPoints * kBlockPoints> ht3;
std::array<double, static_cast<std::size_t>(kBlocks) * kDegrees * kBlockPoints> htt3;

}  // namespace

void angheg(BlockPoints xk, BlockMatrices tk, BlockMatrices cp, BlockMatrices cm, int J, int p, int n) {
  const int kmin = ((J + p) & 1) == 0 ? 0 : 1;
  if (J < kmin) return;
  assert(J < kBlocks);
  assert(n >= 1 && n <= kBlockPoints && J + n - 1 < kDegrees);

  const ColMajorView t(std::span<double>(tang1), kBlockPoints);
  const ColMajorView u(std::span<double>(ht3), kBlockPoints);
  const DegreeTable c{std::span<double>(htt3)};

  // Point bases of the blocks. The points land in a local of gsleg's full
  // capacity, so that an n above 120 reaches gsleg's own stop.
  std::array<double, kLegm> xw{};
  for (int k = kmin; k <= J; ++k) {
    int nn = n;
    gsleg(kBlockPoints, nn, xw, tang1, k, ht3);
    for (int i = 1; i <= n; ++i) {
      xk(k, i) = xw[i - 1];
      for (int j = 1; j <= n; ++j) {
        tk(k, j, i) = t(j, i);
        c(k, k + j - 1, i) = u(j, i);
      }
    }
  }

  const double dj = J;
  const double jj = dj * (dj + 1.0);
  std::array<double, kDegrees> root{};  // the degree factor of each l, per k

  // Upward couplings: block k + 1 (row) with block k (column).
  for (int k = kmin; k <= J - 1; ++k) {
    const double dk = k;
    const double f = k == 0 ? std::sqrt(2.0 * jj) : std::sqrt(jj - dk * (dk + 1.0));
    for (int l = k + 1; l <= k + n - 1; ++l) {
      const double dl = l;
      root[l] = std::sqrt(dl * (dl + 1.0) - dk * (dk + 1.0));
    }
    for (int i2 = 1; i2 <= n; ++i2)
      for (int i = 1; i <= n; ++i) {
        double s = 0.0;
        for (int l = k + 1; l <= k + n - 1; ++l) s = s + root[l] * c(k + 1, l, i) * c(k, l, i2);
        cp(k, i, i2) = f * s;
      }
  }

  // Downward couplings: block k - 1 (row) with block k (column).
  for (int k = kmin + 1; k <= J; ++k) {
    const double dk = k;
    const double g = k == 1 ? std::sqrt(2.0 * jj) : std::sqrt(jj - dk * (dk - 1.0));
    for (int l = k; l <= k + n - 2; ++l) {
      const double dl = l;
      root[l] = std::sqrt(dl * (dl + 1.0) - dk * (dk - 1.0));
    }
    for (int i2 = 1; i2 <= n; ++i2)
      for (int i = 1; i <= n; ++i) {
        double s = 0.0;
        for (int l = k; l <= k + n - 2; ++l) s = s + root[l] * c(k - 1, l, i) * c(k, l, i2);
        cm(k, i, i2) = g * s;
      }
  }
}

}  // namespace wexla
