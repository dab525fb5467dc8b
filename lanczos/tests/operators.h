#pragma once
// Operators with a known spectrum for the solver's tests.
#include <cmath>
#include <numeric>
#include <span>
#include <vector>

#include "lanczos/block_operator.h"

namespace wexla::lanczos::test {

// The tests write their spectra in cm-1 above a base, as a molecule's levels
// are read; the operators hold hartree, the unit of the solver's settings.
inline constexpr double kCm1 = 219474.64;  // cm-1 per hartree

// diag(values): eigenvalues `values`, eigenvectors the unit vectors.
class DiagonalOperator final : public BlockOperator {
public:
  explicit DiagonalOperator(std::vector<double> values) : d_(std::move(values)) {}
  int dim() const override { return static_cast<int>(d_.size()); }
  void apply(std::span<const double> in, std::span<double> out, parallel::ThreadTeam&) override {
    for (std::size_t i = 0; i < d_.size(); ++i) out[i] = d_[i] * in[i];
  }
  double flops() const override { return static_cast<double>(d_.size()); }
  const std::vector<double>& values() const { return d_; }

private:
  std::vector<double> d_;
};

// A dense symmetric matrix, column-major, applied by serial sums.
class DenseOperator final : public BlockOperator {
public:
  DenseOperator(int n, std::vector<double> a) : n_(n), a_(std::move(a)) {}
  int dim() const override { return n_; }
  double flops() const override { return 2.0 * n_ * n_; }
  void apply(std::span<const double> in, std::span<double> out, parallel::ThreadTeam&) override {
    for (int i = 0; i < n_; ++i) out[static_cast<std::size_t>(i)] = 0.0;
    for (int j = 0; j < n_; ++j) {
      const double x = in[static_cast<std::size_t>(j)];
      const double* col = a_.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(n_);
      for (int i = 0; i < n_; ++i) out[static_cast<std::size_t>(i)] += col[i] * x;
    }
  }
  const std::vector<double>& matrix() const { return a_; }

private:
  int n_;
  std::vector<double> a_;
};

// A spectrum like a vibrational problem's, in hartree: `low` levels given in
// cm-1 above `base_cm1`, then `high` levels spread up to `top_cm1` (a dense
// band and the grid's large kinetic energies), in a fixed scrambled order so
// that the operator is not sorted.
inline std::vector<double> vibrational_spectrum(const std::vector<double>& low_cm1, double base_cm1, int high,
                                                double top_cm1) {
  std::vector<double> v;
  for (const double e : low_cm1) v.push_back((base_cm1 + e) / kCm1);
  const double from = base_cm1 + low_cm1.back() + 4000.0;
  for (int i = 0; i < high; ++i) {
    const double t = static_cast<double>(i + 1) / high;
    v.push_back((from + (top_cm1 - from) * t * t) / kCm1);
  }
  // Scramble by a fixed stride coprime to the size.
  std::vector<double> out(v.size());
  std::size_t stride = 7;
  while (std::gcd(stride, v.size()) != 1) ++stride;
  for (std::size_t i = 0; i < v.size(); ++i) out[(i * stride) % v.size()] = v[i];
  return out;
}

}  // namespace wexla::lanczos::test
