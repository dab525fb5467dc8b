/*
 * Finds the levels of several block operators below a limit by running the Lanczos solver on a
 * polynomial of each operator, then replaces the solver's values by ones measured with the
 * operators themselves. The limit and tolerances are first translated to the polynomial's scale,
 * and a constant block is put in front to carry the reference, so block indices are one higher
 * until the results are copied out. Levels with too large a residual are then polished in place,
 * and sorting comes last. A separate routine bounds the spectrum of a rotational block from above,
 * which gives a value fit for the interval's upper end.
 */
#include "rovib/filtered_solver.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <memory>

#include "parallel/fixed_sum.h"
#include "parallel/thread_team.h"
#include "rovib/chebyshev_filter.h"
#include "rovib/constant_operator.h"

// The sums' chunk lambdas return SumLanes by value, inline in this file only
// (fixed_sum.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace wexla::rovib {
namespace {

using Clock = std::chrono::steady_clock;

// sum u v and sum (w - e v)^2 in the fixed partition.
double dot(std::span<const double> u, std::span<const double> v, parallel::ThreadTeam& team,
           std::vector<double>& sums) {
  // One slot per chunk; the buffer belongs to the caller and is reused from call to call, so two
  // sums must not run on it at the same time.
  sums.resize(parallel::chunk_count(u.size()));
  return parallel::fixed_sum(team, u.size(), sums, [&](std::size_t begin, std::size_t end) {
    return parallel::chunk_sum(
        begin, end,
        [&](std::size_t i) { return parallel::load_lanes(u.data() + i) * parallel::load_lanes(v.data() + i); },
        [&](std::size_t i) { return u[i] * v[i]; });
  });
}

// With w = H v and e = v^T H v for a unit vector v, the square root of this sum is the residual
// norm. The lane lambda and the single-element lambda must keep computing the same expression.
double residual_squares(std::span<const double> w, std::span<const double> v, double e, parallel::ThreadTeam& team,
                        std::vector<double>& sums) {
  sums.resize(parallel::chunk_count(w.size()));
  const parallel::SumLanes ev = parallel::splat(e);
  return parallel::fixed_sum(team, w.size(), sums, [&](std::size_t begin, std::size_t end) {
    return parallel::chunk_sum(
        begin, end,
        [&](std::size_t i) {
          const parallel::SumLanes t = parallel::load_lanes(w.data() + i) - ev * parallel::load_lanes(v.data() + i);
          return t * t;
        },
        [&](std::size_t i) {
          const double t = w[i] - e * v[i];
          return t * t;
        });
  });
}

}  // namespace

FilteredSpectrum solve_filtered(std::span<const lanczos::Block> blocks, double reference, double limit, double top,
                                const FilteredSettings& settings,
                                const std::function<void(const lanczos::Progress&)>& progress) {
  const double a = limit + settings.gap;
  assert(reference <= limit && a < top && settings.degree >= 1);
  // These own the filters while `filtered` holds bare pointers to them, so they must live until
  // solve_spectrum has returned.
  std::vector<std::unique_ptr<ChebyshevFilter>> filters;
  for (const lanczos::Block& b : blocks)
    filters.push_back(std::make_unique<ChebyshevFilter>(*b.op, settings.degree, a, top));
  // Degree and interval are the same for every block, so the first filter's polynomial serves for
  // all scalar values. The list of blocks must therefore not be empty.
  const ChebyshevFilter& q = *filters.front();
  ConstantOperator ground(q.value(reference));
  std::vector<lanczos::Block> filtered = {{&ground, 0, true}};
  for (std::size_t b = 0; b < blocks.size(); ++b)
    filtered.push_back({filters[b].get(), blocks[b].seed, blocks[b].limit_only});

  const double q_limit = q.value(limit), slope = q.slope_at_a();
  lanczos::Settings s = settings.solver;
  // The limit is passed as a height above q(reference), the value that block 0 contributes, not as
  // an absolute value of q.
  s.limit = q_limit - q.value(reference);
  s.bound_max = settings.bound_max * slope;
  s.merge_tol = settings.merge_tol * slope;
  // With the default margin 2.3e-3 and gap 4.5e-3 the margin is used in full; one of 6e-3 would be
  // cut to 4.5e-3, because beyond a the filter is no longer monotonic.
  s.margin = q.value(std::min(limit + settings.margin, a)) - q_limit;
  s.rule_scale = 1.0;
  // The vectors are required whatever the caller set: energies and bounds are measured from them
  // below.
  s.vectors = true;
  // The solver's block 0 is the constant: the others' places are one on.
  std::function<void(const lanczos::Progress&)> shifted;
  if (progress) {
    // Stays empty when no callback was given. Reports on the constant block are dropped, and the
    // index is changed on a copy because the solver's record is const.
    shifted = [&progress](const lanczos::Progress& p) {
      if (p.block == 0) return;
      lanczos::Progress shown = p;
      --shown.block;
      progress(shown);
    };
  }
  lanczos::Spectrum spectrum = lanczos::solve_spectrum(filtered, s, shifted);

  FilteredSpectrum out;
  out.limit = limit;
  for (std::size_t b = 1; b < spectrum.runs.size(); ++b) {
    lanczos::BlockRun run = spectrum.runs[b];
    run.block = static_cast<int>(b) - 1;
    out.runs.push_back(run);
  }
  // Started after the solve, so the time covers measuring, polishing and sorting only.
  const Clock::time_point t0 = Clock::now();
  parallel::ThreadTeam team(std::max(1, s.threads));
  std::vector<double> hy, sums;
  // E = y^T H y and ||H y - E y|| of y into `level`.
  auto measure = [&](lanczos::BlockOperator& h, std::span<const double> y, lanczos::Level& level) {
    hy.resize(y.size());
    h.apply(y, hy, team);
    level.energy = dot(y, hy, team, sums);
    level.bound = std::sqrt(residual_squares(hy, y, level.energy, team, sums));
  };
  for (lanczos::Level& level : spectrum.levels) {
    // Back to the caller's numbering before it is used as an index into `blocks`.
    level.block -= 1;
    measure(*blocks[static_cast<std::size_t>(level.block)].op, level.vector, level);
    out.levels.push_back(std::move(level));
  }
  // Polish: the levels above bound_max, in ascending order of the solver's
  // list, each through the polishing filter and orthogonal to every other
  // level of its block, kept where the bound falls.
  std::vector<double> z;
  for (std::size_t b = 0; b < blocks.size() && settings.polish_degree > 0; ++b) {
    std::unique_ptr<ChebyshevFilter> polish;
    for (lanczos::Level& level : out.levels) {
      // Writing the test as a negation also skips a level whose bound is NaN. The filter is built
      // at the first level that needs it, so a block without one costs nothing here.
      if (level.block != static_cast<int>(b) || !(level.bound > settings.bound_max)) continue;
      if (!polish) polish = std::make_unique<ChebyshevFilter>(*blocks[b].op, settings.polish_degree, a, top);
      for (int round = 0; round < settings.polish_rounds && level.bound > settings.bound_max; ++round) {
        z.resize(level.vector.size());
        polish->apply(level.vector, z, team);
        // The second pass removes what rounding leaves of the lower levels after the first, when
        // their enlarged components were subtracted. Each coefficient is taken from z as already
        // reduced by the levels before.
        for (int pass = 0; pass < 2; ++pass)
          for (const lanczos::Level& other : out.levels) {
            // The level itself is recognised by its address, so out.levels must not be reordered
            // or resized during polishing.
            if (other.block != level.block || &other == &level) continue;
            const double c = dot(other.vector, z, team, sums);
            parallel::for_chunks(team, z.size(), [&](std::size_t begin, std::size_t end) {
              for (std::size_t i = begin; i < end; ++i) z[i] = z[i] - c * other.vector[i];
            });
          }
        const double norm = std::sqrt(dot(z, z, team, sums));
        parallel::for_chunks(team, z.size(), [&](std::size_t begin, std::size_t end) {
          for (std::size_t i = begin; i < end; ++i) z[i] = z[i] / norm;
        });
        lanczos::Level trial;
        measure(*blocks[b].op, z, trial);
        // Also ends the rounds when z has vanished: dividing by a zero norm gives NaN, the
        // comparison fails, and the level keeps its old vector, energy and bound.
        if (!(trial.bound < level.bound)) break;
        level.energy = trial.energy;
        level.bound = trial.bound;
        // The swap leaves the old vector's storage in z, which the next round overwrites.
        level.vector.swap(z);
        ++out.polished;
      }
    }
  }
  // Needed because energies measured under H, and changed by polishing, need not follow the
  // solver's order.
  std::stable_sort(out.levels.begin(), out.levels.end(), [](const lanczos::Level& x, const lanczos::Level& y) {
    return x.energy < y.energy || (x.energy == y.energy && x.block < y.block);
  });
  out.bound_seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  return out;
}

// No matrix row is formed: the off-diagonal magnitudes are summed once per coordinate and combined
// at each grid point.
double rotational_spectrum_top(const RotationalBasis& basis) {
  const int nr1 = basis.nr1(), nr2 = basis.nr2(), n = basis.n(), J = basis.J();
  const auto t1 = basis.t1(), t2 = basis.t2(), g1 = basis.g1(), g2 = basis.g2();
  const AngularBlocks& angular = basis.angular();
  // Row sums of |T1|, |T2| off the diagonal, and of the angular matrices.
  std::vector<double> r1(static_cast<std::size_t>(nr1)), r2(static_cast<std::size_t>(nr2));
  for (int i = 0; i < nr1; ++i)
    for (int ip = 0; ip < nr1; ++ip)
      if (ip != i) r1[static_cast<std::size_t>(i)] += std::abs(t1[i + static_cast<std::size_t>(nr1) * ip]);
  for (int j = 0; j < nr2; ++j)
    for (int jp = 0; jp < nr2; ++jp)
      if (jp != j) r2[static_cast<std::size_t>(j)] += std::abs(t2[j + static_cast<std::size_t>(nr2) * jp]);
  double top = -HUGE_VAL;
  std::vector<double> rt(static_cast<std::size_t>(n)), rc(static_cast<std::size_t>(n));
  for (int k = basis.kmin(); k <= J; ++k) {
    const auto t = angular.t(k);
    for (int a = 0; a < n; ++a) {
      double off = 0.0, coupling = 0.0;
      for (int ap = 0; ap < n; ++ap) {
        if (ap != a) off += std::abs(t[a + static_cast<std::size_t>(n) * ap]);
        // Coupling to the neighbouring projections k - 1 and k + 1; the lowest and highest k lack
        // one of them, and a single k has none.
        if (k > basis.kmin()) coupling += std::abs(angular.up(k - 1)[a + static_cast<std::size_t>(n) * ap]);
        if (k < J) coupling += std::abs(angular.down(k + 1)[a + static_cast<std::size_t>(n) * ap]);
      }
      rt[static_cast<std::size_t>(a)] = off;
      rc[static_cast<std::size_t>(a)] = coupling;
    }
    // For J = 2 this is 4 at k = 1 and -2 at k = 2, so the term may lower the diagonal.
    const double rot = static_cast<double>(J * (J + 1) - 2 * k * k);
    const auto v = basis.v(k);
    for (int i = 0; i < nr1; ++i)
      for (int j = 0; j < nr2; ++j)
        for (int a = 0; a < n; ++a) {
          const double g = g1[i] + g2[j];
          const double diagonal = t1[i + static_cast<std::size_t>(nr1) * i] +
                                  t2[j + static_cast<std::size_t>(nr2) * j] +
                                  g * t[a + static_cast<std::size_t>(n) * a] +
                                  v[(static_cast<std::size_t>(i) * nr2 + j) * n + a] + g2[j] * rot;
          // g and g2 stand outside the sums of magnitudes, which equals the magnitude of the
          // products as long as they are not negative.
          const double row = diagonal + r1[static_cast<std::size_t>(i)] + r2[static_cast<std::size_t>(j)] +
                             g * rt[static_cast<std::size_t>(a)] + g2[j] * rc[static_cast<std::size_t>(a)];
          top = std::max(top, row);
        }
  }
  // The magnitude makes the correction point upwards for a negative top as well.
  return top + 1e-9 * std::abs(top);
}

}  // namespace wexla::rovib
