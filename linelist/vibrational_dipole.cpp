/*
 * Fills the dipole matrices by Gauss-Legendre quadrature in the angle at fixed radial points. The
 * constructor tabulates the point functions, evaluates the surface on one flat list of geometries,
 * then has the team contract both into z_ and x_, which are sized before the run because the
 * pieces write straight into them. No method changes the matrices afterwards; matches compares a
 * basis with the stored grid.
 */
#include "linelist/vibrational_dipole.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "angular/gauss_legendre.h"
#include "angular/gsleg.h"
#include "angular/projection_bases.h"
#include "dipole/body_frame.h"

namespace wexla::linelist {

namespace {

// out(a, b) = sum_q left(q, a) (mu(q) right(q, b)), q ascending; tables with
// element (q, a) at q n + a; w: N n values of work.
void project(int n, int N, const double* left, const double* mu, const double* right, double* w, double* out) {
  // The product mu(q) right(q, b) does not depend on a, so it is formed once and reused for all n
  // rows.
  for (int q = 0; q < N; ++q)
    for (int b = 0; b < n; ++b) w[q * n + b] = mu[q] * right[q * n + b];
  for (int a = 0; a < n; ++a) {
    double* row = out + a * n;
    for (int b = 0; b < n; ++b) row[b] = 0.0;
    // b runs innermost over contiguous values, yet every element still gets its terms with q
    // ascending.
    for (int q = 0; q < N; ++q) {
      const double l = left[q * n + a];
      const double* wq = w + q * n;
      for (int b = 0; b < n; ++b) row[b] = row[b] + l * wq[b];
    }
  }
}

}  // namespace

bool VibrationalDipole::matches(const rovib::RotationalBasis& basis) const {
  // Comparing bits rather than values makes 0.0 and -0.0 differ and a NaN equal to its own copy.
  auto same = [](std::span<const double> a, std::span<const double> b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; });
  };
  // J must be checked before the loop below, since points(k) has no block beyond kmax_.
  if (basis.n() != n_ || basis.J() > kmax_ || !same(basis.r1(), r1_) || !same(basis.r2(), r2_)) return false;
  for (int k = basis.kmin(); k <= basis.J(); ++k)
    if (!same(basis.angular().x(k), points(k))) return false;
  return true;
}

std::span<const double> VibrationalDipole::points(int k) const {
  return std::span(points_).subspan(static_cast<std::size_t>(k) * n_, n_);
}

VibrationalDipole::VibrationalDipole(const DipoleGrid& grid, const dipole::Surface& surface, const AtomMasses& masses,
                                     parallel::ThreadTeam& team)
    : nr1_(static_cast<int>(grid.r1.size())), nr2_(static_cast<int>(grid.r2.size())), n_(grid.n), kmax_(grid.kmax),
      quadrature_points_(grid.kmax + grid.n + grid.extra), r1_(grid.r1.begin(), grid.r1.end()),
      r2_(grid.r2.begin(), grid.r2.end()) {
  assert(nr1_ >= 1 && nr2_ >= 1 && n_ >= 1 && kmax_ >= 0 && grid.extra >= 0 && quadrature_points_ <= kLegm);
  const int N = quadrature_points_, n = n_;
  const QuadratureRule rule = gauss_legendre(N);
  const ProjectionBases bases(n, kmax_);
  // Block k's table P_k(q, a) = sqrt(w_q) phi^k_a(x_q), element (q, a) at q n + a.
  std::vector<std::vector<double>> tables;
  points_.resize(static_cast<std::size_t>(kmax_ + 1) * n);
  for (int k = 0; k <= kmax_; ++k) {
    std::copy(bases.x(k).begin(), bases.x(k).end(), points_.begin() + static_cast<std::ptrdiff_t>(k) * n);
    std::vector<double> table(static_cast<std::size_t>(N) * n);
    for (int q = 0; q < N; ++q) {
      const std::span<double> row(table.data() + static_cast<std::size_t>(q) * n, n);
      point_functions(bases, k, rule.x[q], row);
      // Left and right factor each carry the root, so their product in project has the full weight
      // w_q.
      const double root = std::sqrt(rule.w[q]);
      for (double& v : row) v = root * v;
    }
    tables.push_back(std::move(table));
  }

  // The body-frame dipole at every (i, j, q), q fastest.
  const std::size_t geometries = static_cast<std::size_t>(nr1_) * nr2_ * N;
  std::vector<double> R1(geometries), R2(geometries), x(geometries), mu_z(geometries), mu_x(geometries);
  for (int i = 0; i < nr1_; ++i)
    for (int j = 0; j < nr2_; ++j)
      for (int q = 0; q < N; ++q) {
        // With q fastest, the N values of radial pair g lie together, as project expects at mu + g
        // N.
        const std::size_t at = (static_cast<std::size_t>(i) * nr2_ + j) * N + q;
        R1[at] = grid.r1[i];
        R2[at] = grid.r2[j];
        x[at] = rule.x[q];
      }
  dipole::body_frame_dipole(surface, masses, {R1, R2, x}, {mu_z, mu_x});

  const std::size_t nn = static_cast<std::size_t>(n) * n;
  const std::size_t pairs = static_cast<std::size_t>(nr1_) * nr2_;
  z_.resize((kmax_ + 1) * pairs * nn);
  x_.resize(kmax_ * pairs * nn);
  // Pieces: (matrix kind, k, i), each all j; work per piece.
  const int pieces = (2 * kmax_ + 1) * nr1_;
  // Every piece has its own N n values, so threads share no scratch.
  std::vector<double> work(static_cast<std::size_t>(pieces) * N * n);
  auto piece = [&](int p) {
    // The z pieces come first, then the x pieces. With kmax 2 and nr1 4, pieces 0 to 11 are z and
    // 12 to 19 are x; piece 17 has rest 5, so k = 1 and i = 1, with rows from table 2 and columns
    // from table 1.
    const bool is_z = p < (kmax_ + 1) * nr1_;
    const int rest = is_z ? p : p - (kmax_ + 1) * nr1_;
    const int k = rest / nr1_, i = rest % nr1_;
    const double* left = tables[is_z ? k : k + 1].data();
    const double* right = tables[k].data();
    const double* mu = is_z ? mu_z.data() : mu_x.data();
    double* out = is_z ? z_.data() : x_.data();
    double* w = work.data() + static_cast<std::size_t>(p) * N * n;
    for (int j = 0; j < nr2_; ++j) {
      const std::size_t g = static_cast<std::size_t>(i) * nr2_ + j;
      // This must stay the offset that matrix() reads: k nr1 nr2 + i nr2 + j matrices of n n
      // values.
      project(n, N, left, mu + g * N, right, w, out + (static_cast<std::size_t>(k) * pairs + g) * nn);
    }
  };
  team.run(piece, pieces);
}

}  // namespace wexla::linelist
