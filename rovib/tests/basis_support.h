#pragma once
// Helpers shared by the tests of the basis and the Hamiltonian: the constants
// record, reproducible vectors, dense matrices of an operator and their spectra.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "common/portable_math.h"
#include "dvr/tql.h"
#include "lanczos/block_operator.h"
#include "potential/bdata.h"
#include "potential/pots.h"
#include "potential/radau.h"
#include "rovib/basis.h"
#include "rovib/potential.h"
#include "rovib/radial_grid.h"

namespace wexla::rovib::test {

// Water's surface as the constants record has it: the Radau transform with the
// record's masses (electron masses once completed), the reference that the
// library's water, given through Masses::water(), must equal to the bit.
inline double record_potential(double R1, double R2, double x) {
  const BondCoords bond = radtobond(R1, R2, x);
  return pots(bond.r1, bond.r2, portable::acos(bond.cb));
}

// Water's basis as the constants record gives it: the radial grid optimized
// with the record's potential along R (the other distance and the angle at
// kRadauEquilibrium) and the record's hydrogen mass, the record's surface.
inline Basis record_basis(const BasisParameters& p) {
  complete_bdata();
  const double ceiling = p.ceiling;
  const auto reference = [ceiling](double R) {
    const double v = record_potential(R, kRadauEquilibrium.R2, kRadauEquilibrium.cR);
    return v > ceiling ? ceiling : v;
  };
  return Basis(optimized_radial_grid(p.nr_primitive, p.r_min, p.r_max, p.nr, reference, bdata.amh1), p.nx,
               record_potential, p.ceiling, bdata.amh1);
}

// Water's basis on a sine grid of nr points in (a, b), nx angular points, the
// surface capped at `ceiling`.
inline Basis water_sine_basis(int nr, double a, double b, int nx, double ceiling) {
  complete_bdata();
  const Masses water = Masses::water();
  return Basis(sine_radial_grid(nr, a, b, water.m1()), nx, radau_surface(water), ceiling, water.m1());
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
  std::vector<double> vector(int n) {
    std::vector<double> v(n);
    for (double& x : v) x = next();
    return v;
  }

private:
  std::uint64_t state_;
};

// Inputs of an action's bit-for-bit tests: dense values of Values(seed + dim),
// and a sparse vector (mostly zeros, with negative zeros) that shows any
// difference in the sign of a zero result.
inline std::vector<std::vector<double>> action_inputs(int dim, std::uint64_t seed) {
  Values values(seed + dim);
  std::vector<std::vector<double>> all{values.vector(dim)};
  std::vector<double> sparse(dim, 0.0);
  for (int i = 0; i < dim; ++i) {
    if (i % 5 == 1) sparse[i] = -0.0;
    if (i % 11 == 3) sparse[i] = values.next();
  }
  all.push_back(sparse);
  return all;
}

inline bool same_bits(std::span<const double> a, std::span<const double> b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The operator as a dense column-major matrix: column c is op applied to unit vector c.
inline std::vector<double> dense_matrix(lanczos::BlockOperator& op) {
  const int n = op.dim();
  std::vector<double> a(static_cast<std::size_t>(n) * n);
  std::vector<double> unit(n, 0.0);
  parallel::ThreadTeam team(2);
  for (int c = 0; c < n; ++c) {
    unit[c] = 1.0;
    op.apply(unit, std::span<double>(a).subspan(static_cast<std::size_t>(c) * n, n), team);
    unit[c] = 0.0;
  }
  return a;
}

// All eigenvalues, ascending, of the n x n column-major matrix a (tql on a
// copy whose columns are padded to an odd length: with a leading dimension of
// a multiple of 512 doubles the reduction's walks along the rows fall into a
// few cache sets, and the same bits cost several times longer).
inline std::vector<double> eigenvalues(const std::vector<double>& a, int n) {
  const int ld = n + 9 - n % 2;
  std::vector<double> padded(static_cast<std::size_t>(ld) * n), d(n), e(n);
  for (int c = 0; c < n; ++c)
    for (int r = 0; r < n; ++r) padded[static_cast<std::size_t>(c) * ld + r] = a[static_cast<std::size_t>(c) * n + r];
  tql(ld, n, padded, d, e);
  return d;
}

// The full-grid Hamiltonian as a dense column-major matrix, element by element
// from its definition, independent of the contractions and of the block layout.
inline std::vector<double> dense_full_grid(const Basis& b) {
  const int nr = b.nr(), nx = b.nx(), n = b.full_dim();
  std::vector<double> h(static_cast<std::size_t>(n) * n, 0.0);
  auto at = [&](int i, int j, int k) { return (i * nr + j) * nx + k; };
  auto element = [&](int p, int q) -> double& { return h[static_cast<std::size_t>(q) * n + p]; };
  for (int i = 0; i < nr; ++i)
    for (int j = 0; j < nr; ++j)
      for (int k = 0; k < nx; ++k) {
        const int p = at(i, j, k);
        for (int ip = 0; ip < nr; ++ip) element(p, at(ip, j, k)) += b.t_r()[i + nr * ip];
        for (int jp = 0; jp < nr; ++jp) element(p, at(i, jp, k)) += b.t_r()[j + nr * jp];
        for (int kp = 0; kp < nx; ++kp) element(p, at(i, j, kp)) += (b.g()[i] + b.g()[j]) * b.t_x()[k + nx * kp];
        element(p, p) += b.v()[p];
      }
  return h;
}

}  // namespace wexla::rovib::test
