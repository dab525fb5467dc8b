#pragma once
// Helpers of the line-list tests: the constants record completed once, the
// rotational basis of small sine grids, its Hamiltonian diagonalised densely,
// and reproducible vectors.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "dvr/tql.h"
#include "potential/bdata.h"
#include "rovib/masses.h"
#include "rovib/potential.h"
#include "rovib/radial_grid.h"
#include "rovib/rotational_basis.h"
#include "rovib/rotational_hamiltonian.h"

namespace wexla::linelist::test {

// The masses in electron masses and pi set (the grid builders read them):
// once per process.
inline void complete_constants_once() {
  static const bool done = [] {
    complete_bdata();
    return true;
  }();
  (void)done;
}

// Sine grids of nr points in (a, b) for both distances (with m1 and m3), n
// angular points per block (angheg), the potential given.
struct SineGrid {
  int nr;
  double a, b;
  int n;
};
inline rovib::RotationalBasis sine_basis(const rovib::Masses& m, const SineGrid& g, int J, int kmin,
                                         const rovib::RadauPotential& potential, double ceiling) {
  complete_constants_once();
  return rovib::RotationalBasis(rovib::sine_radial_grid(g.nr, g.a, g.b, m.m1()),
                                rovib::sine_radial_grid(g.nr, g.a, g.b, m.m3()), m,
                                rovib::angheg_blocks(J, J + kmin, g.n), potential, ceiling);
}

// Every eigenpair of the block's Hamiltonian, densely (tql): values ascending,
// vector s at s dim. tql leaves residuals up to about 1e-12 of the matrix norm
// (dvr/tql.h), which turn a vector by residual / gap, some 1e-9 here; the
// lowest `refined` pairs then take two steps of the first-order correction in
// the computed eigenbasis, c_s += sum_t c_t (c_t . r_s) / (E_s - E_t) with
// r_s = H c_s - E_s c_s, E_s the Rayleigh quotient, which leaves them
// converged to rounding over the gap.
struct Eigen {
  int dim = 0;
  std::vector<double> values, vectors;
};
inline Eigen dense_eigen(const rovib::RotationalBasis& basis, int refined = 0) {
  const rovib::RotationalHamiltonian h(basis);
  const int n = h.dim();
  // Columns padded to an odd length: a leading dimension of a multiple of 512
  // doubles sends the reduction's walks along the rows into a few cache sets.
  const int ld = n + 9 - n % 2;
  std::vector<double> a(static_cast<std::size_t>(ld) * n), column(n), unit(n, 0.0), e(n);
  for (int c = 0; c < n; ++c) {
    unit[c] = 1.0;
    h.apply_plain(unit, column);
    unit[c] = 0.0;
    std::memcpy(a.data() + static_cast<std::size_t>(c) * ld, column.data(), n * sizeof(double));
  }
  Eigen out;
  out.dim = n;
  out.values.resize(n);
  tql(ld, n, a, out.values, e);
  out.vectors.resize(static_cast<std::size_t>(n) * n);
  for (int c = 0; c < n; ++c)
    std::memcpy(out.vectors.data() + static_cast<std::size_t>(c) * n, a.data() + static_cast<std::size_t>(c) * ld,
                n * sizeof(double));

  const std::vector<double> basis_vectors = out.vectors, basis_values = out.values;
  std::vector<double> hc(n), r(n), rho(n);
  for (int s = 0; s < refined; ++s) {
    const std::span<double> c(out.vectors.data() + static_cast<std::size_t>(s) * n, n);
    for (int step = 0; step < 2; ++step) {
      h.apply_plain(c, hc);
      double energy = 0.0;
      for (int i = 0; i < n; ++i) energy += c[i] * hc[i];
      for (int i = 0; i < n; ++i) r[i] = hc[i] - energy * c[i];
      for (int t = 0; t < n; ++t) {
        const double* ct = basis_vectors.data() + static_cast<std::size_t>(t) * n;
        double dot = 0.0;
        for (int i = 0; i < n; ++i) dot += ct[i] * r[i];
        rho[t] = t == s ? 0.0 : dot / (basis_values[s] - basis_values[t]);
      }
      for (int t = 0; t < n; ++t) {
        const double* ct = basis_vectors.data() + static_cast<std::size_t>(t) * n;
        for (int i = 0; i < n; ++i) c[i] += rho[t] * ct[i];
      }
      double norm = 0.0;
      for (int i = 0; i < n; ++i) norm += c[i] * c[i];
      norm = std::sqrt(norm);
      for (int i = 0; i < n; ++i) c[i] /= norm;
    }
    h.apply_plain(c, hc);
    double energy = 0.0;
    for (int i = 0; i < n; ++i) energy += c[i] * hc[i];
    out.values[s] = energy;
  }
  return out;
}

// A reproducible sequence of values in [-1, 1) (splitmix64 mixing of a counter).
class Values {
public:
  explicit Values(std::uint64_t seed) : state_(seed) {}
  double next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z = z ^ (z >> 31);
    return static_cast<double>(z >> 11) * 0x1.0p-52 - 1.0;
  }

private:
  std::uint64_t state_;
};

// (j1 j2 j3; m1 m2 m3) by the general (Racah) formula: factorials in doubles,
// for small momenta only (exact integers to 18!, rounding ~1e-16 beyond).
inline double factorial(int n) {
  double f = 1.0;
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}
inline double racah_3j(int j1, int j2, int j3, int m1, int m2, int m3) {
  if (m1 + m2 + m3 != 0 || std::abs(m1) > j1 || std::abs(m2) > j2 || std::abs(m3) > j3) return 0.0;
  if (j3 < std::abs(j1 - j2) || j3 > j1 + j2) return 0.0;
  const double triangle =
      factorial(j1 + j2 - j3) * factorial(j1 - j2 + j3) * factorial(-j1 + j2 + j3) / factorial(j1 + j2 + j3 + 1);
  const double root = std::sqrt(triangle * factorial(j1 + m1) * factorial(j1 - m1) * factorial(j2 + m2) *
                                factorial(j2 - m2) * factorial(j3 + m3) * factorial(j3 - m3));
  double sum = 0.0;
  for (int t = 0; t <= j1 + j2 + j3; ++t) {
    const int d[] = {t, j3 - j2 + t + m1, j3 - j1 + t - m2, j1 + j2 - j3 - t, j1 - t - m1, j2 - t + m2};
    bool valid = true;
    double denominator = 1.0;
    for (int x : d) {
      if (x < 0) valid = false;
      else denominator *= factorial(x);
    }
    if (valid) sum += (t % 2 == 0 ? 1.0 : -1.0) / denominator;
  }
  return ((j1 - j2 - m3) % 2 == 0 ? 1.0 : -1.0) * root * sum;
}

inline bool same_bits(std::span<const double> a, std::span<const double> b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace wexla::linelist::test
