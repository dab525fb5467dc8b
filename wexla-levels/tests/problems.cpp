/*
 * Builds the two matrices the level table is tested on, together with the answers expected from
 * them. The planted matrix is written down entry by entry, so its levels and copies can be read
 * off the diagonal. The mirror problem starts from 2 x 2 blocks solved in closed form and lets the
 * Lanczos recursion produce the matrix, so its copies arise by themselves.
 */
#include "wexla-levels/tests/problems.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "tests/support/synthetic_run.h"

namespace wexla::testing {

LanczosMatrix planted_matrix() {
  const double a = 0.02, b = 0.035, c = 0.05, d = 0.06, d2 = 0.06 + 5e-9, e = 0.2;
  LanczosMatrix m;
  // Equal entries are never neighbours: a coupling of 1e-10 between two of them would split the
  // pair by 2e-10 hartree instead of leaving copies equal to rounding.
  m.alpha = {a, b, a + 1e-16, c, a - 2e-16, d, a + 3e-16, b - 1e-16, d2, a - 1e-16, e, d + 2e-16, b, e, 0.045, 0.07};
  const int n = static_cast<int>(m.alpha.size());
  m.beta.assign(n, 1e-10);
  m.beta[n - 2] = 0.003;
  m.beta[n - 1] = 0.01;
  // These are exact comparisons of doubles, so each expression must be written just as in alpha
  // above; a changed perturbation there would silently get 1.0 here.
  for (const double x : m.alpha) m.sk.push_back(x == b || x == b - 1e-16 || x == d2 || x == e ? 1e-8 : 1.0);
  m.sk[n - 2] = m.sk[n - 1] = 1.0;
  return m;
}

std::vector<PlantedLevel> planted_levels() {
  const double k = kAutocm;
  return {{0.02 * k, 5, Symmetry::a1},
          {0.035 * k, 3, Symmetry::b2},
          {0.05 * k, 1, Symmetry::a1},
          {0.06 * k, 2, Symmetry::a1},
          {(0.06 + 5e-9) * k, 1, Symmetry::b2}};
}

MirrorProblem mirror_problem() {
  DiagonalProblem p;
  MirrorProblem out;
  std::mt19937_64 g(5);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<std::pair<double, Symmetry>> below;
  for (int m = 0; m < 30; ++m) {
    const double e = 0.02 + 0.011 * m + 0.0004 * m * m;
    double c = (m % 2 == 0 ? 1.0 : -1.0) * (0.002 + 0.0001 * m);
    if (m == 7) c = 0.05 / kAutocm;  // a near-coincident pair, 0.1 cm-1 apart
    const double dd = m == 7 ? 1e-2 * c : 1e-7 * c;
    // Eigenpairs of [[e + dd, c], [c, e - dd]]: e +- r, with r = sqrt(c^2 + dd^2).
    const double r = std::hypot(c, dd);
    // With dd tiny, the angle is near +45 degrees for c > 0 and near -45 degrees for c < 0. The
    // alternating sign of c therefore makes the upper state symmetric in one pair and
    // antisymmetric in the next.
    const double theta = 0.5 * std::atan2(c, dd);  // the upper state is (cos t, sin t)
    const double ct = std::cos(theta), st = std::sin(theta);
    const double sym_start = u(g), anti_start = 1e-3 * u(g);
    // Site components of the start vector.
    const double x1 = (sym_start + anti_start) / std::sqrt(2.0), x2 = (sym_start - anti_start) / std::sqrt(2.0);
    const double upper = e + r, lower = e - r;
    p.lambda.insert(p.lambda.end(), {upper, lower});
    p.sum_vector.insert(p.sum_vector.end(), {ct + st, ct - st});  // <1|v> over the two sites
    p.start.insert(p.start.end(), {ct * x1 + st * x2, -st * x1 + ct * x2});
    // The state nearer (1, 1) is the symmetric one.
    const Symmetry upper_sym = std::fabs(ct + st) > std::fabs(ct - st) ? Symmetry::a1 : Symmetry::b2;
    const Symmetry lower_sym = upper_sym == Symmetry::a1 ? Symmetry::b2 : Symmetry::a1;
    for (const auto& [x, s] : {std::pair{upper, upper_sym}, std::pair{lower, lower_sym}}) {
      if (x * kAutocm < 30000.0) below.push_back({x * kAutocm, s});
    }
  }
  // Each pair was added upper state first, so the list is not yet ascending.
  std::sort(below.begin(), below.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& [x, s] : below) {
    out.energies.push_back(x);
    out.symmetries.push_back(s);
  }
  // The operator has 60 eigenvalues; 240 steps go far past that, which is what brings out repeated
  // copies.
  out.matrix = plain_lanczos(p, 240);
  return out;
}

}  // namespace wexla::testing
