// solve_spectrum on operators with a known spectrum: every level below the
// limit found, none extra, energies and eigenvectors right; the stop rule and
// the step cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dvr/tql.h"
#include "lanczos/schedule.h"
#include "lanczos/solver.h"
#include "lanczos/start_vector.h"
#include "lanczos/tests/operators.h"

namespace wexla::lanczos {
namespace {

using test::kCm1;

constexpr double kBase = 4600.0;  // cm-1, the lowest level

// Level positions above kBase, cm-1: a smooth vibrational-like ladder.
std::vector<double> ladder(int n, double start, double phase) {
  std::vector<double> v;
  double e = start;
  for (int i = 0; i < n; ++i) {
    v.push_back(e);
    e += 90.0 + 60.0 * std::sin(1.7 * i + phase);
  }
  return v;
}

struct SpectrumCase {
  std::string name;
  std::vector<double> block0, block1;  // cm-1 above kBase; block0 holds 0
  double limit_cm1;
};

std::vector<SpectrumCase> spectrum_cases() {
  std::vector<SpectrumCase> out;
  out.push_back({"ladders", ladder(40, 0.0, 0.0), ladder(30, 1500.0, 1.0), 3000.0});
  {
    // A cluster of five levels 0.3 cm-1 apart and a near-degenerate pair 0.02
    // cm-1 apart in each block (far more than 2 bound_max + merge_tol).
    SpectrumCase c{"clusters and near-degenerate pairs", ladder(25, 0.0, 0.3), ladder(20, 1700.0, 2.0), 2500.0};
    for (int i = 0; i < 4; ++i) c.block0.push_back(1234.5 + 0.3 * (i + 1));
    c.block0.push_back(1800.02);
    c.block0.push_back(1800.0);
    c.block1.push_back(2000.0);
    c.block1.push_back(2000.02);
    std::sort(c.block0.begin(), c.block0.end());
    std::sort(c.block1.begin(), c.block1.end());
    out.push_back(c);
  }
  {
    // Levels 0.5 cm-1 on either side of the limit; block 1 pairs with levels of block 0
    // to 0.05 cm-1 (local-mode pairs of the other block).
    SpectrumCase c{"levels at the limit, pairs across the blocks", ladder(30, 0.0, 0.7), {}, 0.0};
    c.limit_cm1 = c.block0[20] + 0.5;
    for (int i = 5; i < 28; ++i) c.block1.push_back(c.block0[i] + 0.05);
    out.push_back(c);
  }
  return out;
}

// A block operator: the levels (cm-1 above kBase) and a high band up to
// 250000 cm-1, `high` values, in a scrambled order.
test::DiagonalOperator block_of(const std::vector<double>& levels, int high) {
  return test::DiagonalOperator(test::vibrational_spectrum(levels, kBase, high, 250000.0));
}

// The two-block problem of a symmetric and an antisymmetric block: block 0
// (seed 1) fixes the limit, block 1 (seed 2).
Spectrum solve_two(BlockOperator& block0, BlockOperator& block1, const Settings& s) {
  const Block blocks[] = {{&block0, 1, false}, {&block1, 2, false}};
  return solve_spectrum(blocks, s);
}

bool same_bits(std::span<const double> a, std::span<const double> b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(SolveSpectrum, DiagonalOperatorsEveryLevelBelowTheLimitNoneExtra) {
  for (const SpectrumCase& c : spectrum_cases()) {
    SCOPED_TRACE(c.name);
    test::DiagonalOperator block0 = block_of(c.block0, 1200);
    test::DiagonalOperator block1 = block_of(c.block1, 1000);
    Settings s;
    s.limit = c.limit_cm1 / kCm1;
    const Spectrum sp = solve_two(block0, block1, s);
    ASSERT_TRUE(sp.converged());
    EXPECT_NEAR(sp.lowest * kCm1, kBase, 1e-6);
    EXPECT_NEAR(sp.limit * kCm1, kBase + c.limit_cm1, 1e-6);

    // The exact levels below the limit, both blocks, ascending.
    struct Exact {
      double energy;
      int block;  // 0 or 1
      const test::DiagonalOperator* op;
    };
    std::vector<Exact> exact;
    for (const auto* op : {&block0, &block1}) {
      for (const double v : op->values()) {
        if (v * kCm1 < kBase + c.limit_cm1) exact.push_back({v, op == &block0 ? 0 : 1, op});
      }
    }
    std::stable_sort(exact.begin(), exact.end(), [](const Exact& x, const Exact& y) { return x.energy < y.energy; });
    ASSERT_EQ(sp.levels.size(), exact.size());
    for (std::size_t l = 0; l < exact.size(); ++l) {
      const Level& lv = sp.levels[l];
      SCOPED_TRACE(testing::Message() << "level " << l + 1 << " at " << exact[l].energy * kCm1 - kBase);
      EXPECT_EQ(lv.block, exact[l].block);
      EXPECT_LE(lv.bound, s.bound_max);
      EXPECT_NEAR(lv.energy, exact[l].energy, lv.bound + 1e-12);
      EXPECT_GE(lv.copies, 1);
      // The eigenvector of a diagonal operator is the unit vector of its value.
      const std::vector<double>& d = exact[l].op->values();
      const std::size_t where = static_cast<std::size_t>(std::find(d.begin(), d.end(), exact[l].energy) - d.begin());
      ASSERT_EQ(lv.vector.size(), d.size());
      EXPECT_GT(lv.vector[where], 1.0 - 1e-9);
      double ss = 0.0;
      for (const double x : lv.vector) ss += x * x;
      EXPECT_NEAR(ss, 1.0, 1e-14);
    }
  }
}

TEST(SolveSpectrum, LimitZeroGivesTheLowestLevelAlone) {
  test::DiagonalOperator block0 = block_of(ladder(20, 0.0, 0.1), 600);
  test::DiagonalOperator block1 = block_of(ladder(20, 0.01, 0.2), 600);  // 0.01 cm-1 above: beyond the limit
  Settings s;
  s.limit = 0.0;
  const Spectrum sp = solve_two(block0, block1, s);
  ASSERT_EQ(sp.levels.size(), 1u);
  EXPECT_EQ(sp.levels[0].block, 0);
  EXPECT_NEAR(sp.levels[0].energy * kCm1, kBase, 1e-6);
  EXPECT_TRUE(sp.converged());
}

TEST(SolveSpectrum, LevelTheStartVectorBarelyTouchesIsFound) {
  // A level placed on the component of the start vector with the smallest
  // magnitude (about 1e-4 of a typical one): the check must not stop before
  // the recursion has found it.
  std::vector<double> d = test::vibrational_spectrum(ladder(40, 0.0, 0.0), kBase, 6000, 250000.0);
  std::vector<double> q(d.size());
  start_vector(1, q);
  std::size_t smallest = 0;
  for (std::size_t i = 1; i < q.size(); ++i) {
    if (std::fabs(q[i]) < std::fabs(q[smallest])) smallest = i;
  }
  const double hidden = (kBase + ladder(40, 0.0, 0.0)[20]) / kCm1;
  std::swap(*std::find(d.begin(), d.end(), hidden), d[smallest]);
  ASSERT_LT(std::fabs(q[smallest]) * std::sqrt(static_cast<double>(q.size())), 1e-3);
  test::DiagonalOperator block0(d);
  test::DiagonalOperator block1({});
  Settings s;
  s.limit = 3000.0 / kCm1;
  s.vectors = false;
  const Spectrum sp = solve_two(block0, block1, s);
  ASSERT_TRUE(sp.converged());
  const auto below = std::count_if(d.begin(), d.end(), [](double v) { return v * kCm1 < kBase + 3000.0; });
  EXPECT_EQ(sp.levels.size(), static_cast<std::size_t>(below));
  EXPECT_TRUE(std::any_of(sp.levels.begin(), sp.levels.end(),
                          [&](const Level& lv) { return std::fabs(lv.energy - hidden) * kCm1 < 1e-6; }));
}

TEST(SolveSpectrum, DenseMatrixAgainstTql) {
  // A = Z D Z^T with Z the eigenvectors of a random symmetric matrix and D a
  // vibrational-like spectrum; tql of A is the reference.
  const int n = 400;
  std::vector<double> r(static_cast<std::size_t>(n) * n), z(r.size()), d(n), e(n);
  start_vector(41, r);
  for (int j = 0; j < n; ++j) {
    for (int i = j; i < n; ++i) z[static_cast<std::size_t>(j) * n + i] = r[static_cast<std::size_t>(j) * n + i];
  }
  tql(n, n, z, d, e);
  const std::vector<double> diagonal = test::vibrational_spectrum(ladder(30, 0.0, 0.2), kBase, n - 30, 150000.0);
  std::vector<double> a(static_cast<std::size_t>(n) * n, 0.0);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      double sum = 0.0;
      for (int m = 0; m < n; ++m)
        sum += z[static_cast<std::size_t>(m) * n + i] * diagonal[m] * z[static_cast<std::size_t>(m) * n + j];
      a[static_cast<std::size_t>(j) * n + i] = sum;
    }
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) a[static_cast<std::size_t>(j) * n + i] = a[static_cast<std::size_t>(i) * n + j];
  }
  std::vector<double> ref = a, w(n), f(n);
  tql(n, n, ref, w, f);

  test::DenseOperator op(n, a);
  test::DiagonalOperator empty({});
  const double limit_cm1 = 2000.0;
  Settings s;
  s.limit = limit_cm1 / kCm1;
  s.check_every = 25;
  const Spectrum sp = solve_two(op, empty, s);
  ASSERT_TRUE(sp.converged());
  int below = 0;
  while (w[below] * kCm1 < kBase + limit_cm1) ++below;
  ASSERT_EQ(sp.levels.size(), static_cast<std::size_t>(below));
  for (int l = 0; l < below; ++l) {
    const Level& lv = sp.levels[l];
    EXPECT_NEAR(lv.energy * kCm1, w[l] * kCm1, 1e-6) << l;  // tql: about 1e-12 of the norm
    double dot = 0.0;
    for (int i = 0; i < n; ++i) dot += lv.vector[i] * ref[static_cast<std::size_t>(l) * n + i];
    EXPECT_GT(std::fabs(dot), 1.0 - 1e-9) << l;
  }
  EXPECT_EQ(sp.runs[1].steps, 0);
}

TEST(SolveSpectrum, StopsAtTheFirstCompleteCheckNotAtTheCap) {
  const SpectrumCase c = spectrum_cases()[0];
  test::DiagonalOperator block0 = block_of(c.block0, 1200);
  test::DiagonalOperator block1 = block_of(c.block1, 1000);
  struct Case {
    double limit_cm1;
    int check_every;
  };
  const Case cases[] = {{1000.0, 50}, {3000.0, 50}, {3000.0, 30}};
  int previous_steps = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "limit " << k.limit_cm1 << " every " << k.check_every);
    Settings s;
    s.limit = k.limit_cm1 / kCm1;
    s.check_every = k.check_every;
    s.check_growth = 0.0;
    s.vectors = false;
    const Spectrum sp = solve_two(block0, block1, s);
    for (const BlockRun& run : sp.runs) {
      EXPECT_TRUE(run.converged);
      EXPECT_LT(run.steps, s.max_steps);
      EXPECT_EQ(run.steps % k.check_every, 0);
      EXPECT_EQ(run.checks, run.steps / k.check_every);
      EXPECT_GE(run.checks, 2);  // rule (b) needs a previous check
      EXPECT_EQ(run.matvecs, run.steps);
      EXPECT_TRUE(sp.levels.empty() || sp.levels.front().vector.empty());
    }
    // A higher limit needs more steps: the stop follows the levels asked for.
    if (k.check_every == 50) {
      EXPECT_GT(sp.runs[0].steps, previous_steps);
      previous_steps = sp.runs[0].steps;
    }
  }
}

TEST(NextCheck, IntervalsGrowWithTheSteps) {
  struct Case {
    int every;
    double growth;
    int k, next;
  };
  const Case cases[] = {{50, 0.1, 0, 50},    {50, 0.1, 499, 549},   {50, 0.1, 500, 550},   {50, 0.1, 509, 559},
                        {50, 0.1, 510, 561}, {50, 0.1, 3000, 3300}, {50, 0.0, 3000, 3050}, {1, 0.5, 7, 10}};
  for (const Case& c : cases) {
    Settings s;
    s.check_every = c.every;
    s.check_growth = c.growth;
    EXPECT_EQ(next_check(c.k, s), c.next) << c.every << " " << c.growth << " " << c.k;
  }
}

TEST(SolveSpectrum, ChecksFollowTheSchedule) {
  // The last check of a converged block is at a step of the schedule.
  const SpectrumCase c = spectrum_cases()[0];
  test::DiagonalOperator block0 = block_of(c.block0, 1200);
  test::DiagonalOperator block1 = block_of(c.block1, 1000);
  Settings s;
  s.limit = c.limit_cm1 / kCm1;
  s.check_every = 20;
  s.check_growth = 0.25;
  s.vectors = false;
  const Spectrum sp = solve_two(block0, block1, s);
  for (const BlockRun& run : sp.runs) {
    ASSERT_TRUE(run.converged);
    int k = 0, checks = 0;
    while (k < run.steps) {
      k = next_check(k, s);
      ++checks;
    }
    EXPECT_EQ(k, run.steps);
    EXPECT_EQ(checks, run.checks);
  }
  // The stop is the first complete check: capped at the check before it, the
  // same matrix is checked last and the block does not converge.
  int before = 0;
  while (next_check(before, s) < sp.runs[0].steps) before = next_check(before, s);
  ASSERT_GT(before, 0);
  Settings capped = s;
  capped.max_steps = before;
  const Spectrum early = solve_two(block0, block1, capped);
  EXPECT_FALSE(early.runs[0].converged);
  EXPECT_EQ(early.runs[0].steps, before);
}

TEST(SolveSpectrum, StepCapEndsTheBlockThatDidNotConverge) {
  // Block 0 easy (few levels), block 1 with many below the limit: a cap between their
  // needs stops block 1 only, and it says so.
  test::DiagonalOperator block0 = block_of({0.0, 2900.0}, 300);
  test::DiagonalOperator block1 = block_of(ladder(40, 100.0, 0.5), 1200);
  Settings s;
  s.limit = 3000.0 / kCm1;
  s.check_every = 20;
  s.check_growth = 0.0;
  s.max_steps = 410;  // block 0 needs about 120 steps, block 1 about 600
  const Spectrum sp = solve_two(block0, block1, s);
  EXPECT_TRUE(sp.runs[0].converged);
  EXPECT_FALSE(sp.runs[1].converged);
  EXPECT_FALSE(sp.converged());
  EXPECT_EQ(sp.runs[1].steps, 410);  // the cap, also when it is no multiple of check_every
  EXPECT_EQ(sp.runs[1].checks, 21);
  // What is reported is converged all the same.
  for (const Level& lv : sp.levels) EXPECT_LE(lv.bound, s.bound_max);
  ASSERT_GT(sp.runs[1].levels, 0);
  EXPECT_EQ(sp.runs[1].matvecs, 410);  // vectors kept: no second pass
}

TEST(SolveSpectrum, SameBitsOnEveryRunKeptVectorsOrSecondPass) {
  const SpectrumCase c = spectrum_cases()[1];
  test::DiagonalOperator block0 = block_of(c.block0, 800);
  test::DiagonalOperator block1 = block_of(c.block1, 700);
  Settings kept;
  kept.limit = c.limit_cm1 / kCm1;
  Settings second = kept;
  second.kept_bytes = 0;
  const Spectrum x = solve_two(block0, block1, kept);
  const Spectrum y = solve_two(block0, block1, kept);
  const Spectrum z = solve_two(block0, block1, second);
  for (const Spectrum* other : {&y, &z}) {
    ASSERT_EQ(x.levels.size(), other->levels.size());
    for (std::size_t l = 0; l < x.levels.size(); ++l) {
      EXPECT_TRUE(same_bits(std::span<const double>(&x.levels[l].energy, 1),
                            std::span<const double>(&other->levels[l].energy, 1)));
      EXPECT_TRUE(same_bits(x.levels[l].vector, other->levels[l].vector)) << l;
    }
    for (int b = 0; b < 2; ++b) EXPECT_EQ(x.runs[b].steps, other->runs[b].steps);
  }
  for (int b = 0; b < 2; ++b) {
    EXPECT_FALSE(x.runs[b].second_pass);
    EXPECT_EQ(x.runs[b].matvecs, x.runs[b].steps);
    EXPECT_TRUE(z.runs[b].second_pass);
    EXPECT_EQ(z.runs[b].matvecs, 2 * z.runs[b].steps - 1);
  }
}

// Solves one after the other on the caller's store (the groups of one run):
// the later ones write over the chunks of the first, mapping and touching
// nothing new while they need no more, and give the bits of a solve with a
// store of its own, from kept vectors or with a second pass.
TEST(SolveSpectrum, SolvesThatFollowOnOneStoreReuseItsChunks) {
  const SpectrumCase c = spectrum_cases()[1];
  test::DiagonalOperator block0 = block_of(c.block0, 12000), block1 = block_of(c.block1, 10000);
  test::DiagonalOperator small0 = block_of(c.block0, 5000), small1 = block_of(c.block1, 4000);
  const Block large[] = {{&block0, 1, false}, {&block1, 2, false}};
  const Block small[] = {{&small0, 1, false}, {&small1, 2, false}};
  Settings s;
  s.limit = c.limit_cm1 / kCm1;
  Settings few = s;
  few.kept_bytes = 8 * 80 * (small0.dim() + small1.dim());  // 80 vectors each: a second pass
  KeptStore store;
  const Spectrum first = solve_spectrum(large, s, store);
  const KeptUse after_first = store.use();
  const struct Later {
    const char* name;
    std::span<const Block> blocks;
    const Settings& settings;
  } later[] = {{"the same blocks", large, s}, {"smaller blocks", small, s}, {"a second pass", small, few}};
  int taken = after_first.taken;
  for (const Later& l : later) {
    const Spectrum own = solve_spectrum(l.blocks, l.settings);
    const Spectrum shared = solve_spectrum(l.blocks, l.settings, store);
    ASSERT_EQ(own.levels.size(), shared.levels.size()) << l.name;
    for (std::size_t i = 0; i < own.levels.size(); ++i) {
      EXPECT_EQ(own.levels[i].energy, shared.levels[i].energy) << l.name << " " << i;
      EXPECT_TRUE(same_bits(own.levels[i].vector, shared.levels[i].vector)) << l.name << " " << i;
    }
    EXPECT_EQ(shared.runs[1].second_pass, &l.settings == &few) << l.name;
    EXPECT_GT(shared.kept.taken, taken) << l.name;  // the chunks of the caller's store, handed out again
    taken = shared.kept.taken;
    EXPECT_EQ(shared.kept.chunks, after_first.chunks) << l.name;
    EXPECT_EQ(shared.kept.touched, after_first.touched) << l.name;
  }
  EXPECT_EQ(first.kept.mapped, after_first.mapped);
}

// The same problem in another unit, or far from zero: the count of levels is
// the same, never above a block's dimension, never zero for a non-empty block
// (the limit 0 above the lowest reports it). Energies scaled by 1e-8 or 1e8
// with the settings in the same unit; scaled by 1e8 with today's tolerances
// (the rounding of the values, some 1e-2 cm-1, exceeds them); shifted by
// 1e12 cm-1 (rounding some 1e-4 cm-1).
TEST(SolveSpectrum, NoScaleOrShiftChangesTheCountOfLevels) {
  struct Case {
    const char* name;
    double scale;
    double shift_cm1;
    bool settings_scaled;
  };
  const Case cases[] = {
      {"the system's energies", 1.0, 0.0, false},
      {"energies and settings 1e-8 times", 1e-8, 0.0, true},
      {"energies and settings 1e8 times", 1e8, 0.0, true},
      {"energies 1e8 times, the tolerances of the system's energies", 1e8, 0.0, false},
      {"energies shifted by 1e12 cm-1", 1.0, 1e12, false},
  };
  const std::vector<double> low0 = ladder(40, 0.0, 0.0), low1 = ladder(30, 1500.0, 1.0);
  for (const double limit_cm1 : {3000.0, 0.0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", limit " << limit_cm1);
      auto transformed = [&](const std::vector<double>& low, int high) {
        std::vector<double> v = test::vibrational_spectrum(low, kBase, high, 250000.0);
        for (double& x : v) x = (x * kCm1 * c.scale + c.shift_cm1) / kCm1;
        return v;
      };
      test::DiagonalOperator block0(transformed(low0, 1200)), block1(transformed(low1, 1000));
      Settings s;
      s.limit = limit_cm1 * c.scale / kCm1;
      if (c.settings_scaled) {
        s.bound_max *= c.scale;
        s.merge_tol *= c.scale;
        s.margin *= c.scale;
      }
      s.vectors = false;
      const Spectrum sp = solve_two(block0, block1, s);
      EXPECT_TRUE(sp.converged());
      // The exact count: the levels of both blocks below the lowest + limit.
      std::size_t below = 0;
      for (const double e : low0) below += e < limit_cm1 || e == 0.0 ? 1 : 0;
      for (const double e : low1) below += e < limit_cm1 ? 1 : 0;
      EXPECT_EQ(sp.levels.size(), below);
      for (const BlockRun& r : sp.runs) EXPECT_LE(r.levels, r.block == 0 ? block0.dim() : block1.dim());
      EXPECT_GE(sp.runs[0].levels, 1);
    }
  }
}

// A diagonal operator whose applies after the first `good` ones throw from
// the worker threads of its team (from the calling thread on a team of one):
// out of memory, or a stop of the program.
class FailingOperator final : public BlockOperator {
public:
  enum class Kind { out_of_memory, stop };
  FailingOperator(std::vector<double> values, int good, Kind kind)
      : inner_(std::move(values)), good_(good), kind_(kind) {}
  int dim() const override { return inner_.dim(); }
  double flops() const override { return 1e9; }  // worth teams of several threads
  void apply(std::span<const double> in, std::span<double> out, parallel::ThreadTeam& team) override {
    inner_.apply(in, out, team);
    if (applies_.fetch_add(1) < good_) return;
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> worker_in{false};
    auto piece = [&](int) {
      if (team.size() > 1 && std::this_thread::get_id() == caller) {
        // Hold the caller's piece until a worker has one: a worker throws.
        for (int wait = 0; !worker_in.load() && wait < 10000000; ++wait) std::this_thread::yield();
        return;
      }
      worker_in.store(true);
      if (kind_ == Kind::out_of_memory) throw std::bad_alloc();
      throw std::runtime_error("stop in apply");
    };
    team.run(piece, 64);
  }

private:
  test::DiagonalOperator inner_;
  int good_;
  Kind kind_;
  std::atomic<int> applies_{0};
};

// A failure inside an apply, on any block and any thread, reaches the caller
// as the exception it was, and no block is left waiting: the others waiting
// for block 0's limit when block 0 fails end too.
TEST(SolveSpectrum, FailureInAnApplyOnAWorkerReachesTheCaller) {
  struct Case {
    const char* name;
    int failing;  // block
    int good;     // applies before the failure
    int threads;
    FailingOperator::Kind kind;
  };
  const Case cases[] = {
      {"block 0 runs out of memory while block 1 waits for its limit", 0, 300, 6, FailingOperator::Kind::out_of_memory},
      {"block 0 stops at its first apply", 0, 0, 6, FailingOperator::Kind::stop},
      {"block 1 stops on a worker", 1, 100, 6, FailingOperator::Kind::stop},
      {"block 1 stops, one thread", 1, 100, 1, FailingOperator::Kind::stop},
      {"more blocks than slots, the last one fails", 2, 50, 2, FailingOperator::Kind::out_of_memory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<BlockOperator>> ops;
    for (int b = 0; b < 3; ++b) {
      const std::vector<double> values =
          test::vibrational_spectrum(ladder(30, b == 0 ? 0.0 : 300.0, b), kBase, 600, 250000.0);
      if (b == c.failing) {
        ops.push_back(std::make_unique<FailingOperator>(values, c.good, c.kind));
      } else {
        ops.push_back(std::make_unique<test::DiagonalOperator>(values));
      }
    }
    const Block blocks[] = {{ops[0].get(), 1, false}, {ops[1].get(), 2, false}, {ops[2].get(), 3, false}};
    Settings s;
    s.limit = 3000.0 / kCm1;
    s.threads = c.threads;
    // The solve runs aside, so that a deadlock fails the test instead of
    // hanging it.
    auto solve = std::async(std::launch::async, [&] {
      try {
        solve_spectrum(blocks, s);
        return std::string("no exception");
      } catch (const std::bad_alloc&) {
        return std::string("out of memory");
      } catch (const std::runtime_error& e) {
        return std::string(e.what());
      }
    });
    if (solve.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << "the solve did not end";
      std::abort();
    }
    EXPECT_EQ(solve.get(), c.kind == FailingOperator::Kind::stop ? "stop in apply" : "out of memory");
  }
}

// A limit-only block 0 fixes the same limit and the other blocks report the
// same levels and vectors, bit for bit, as when it reports its own (on one
// thread and on several); it reports no level and forms no vector.
TEST(SolveSpectrum, LimitOnlyBlockFixesTheLimitAndReportsNothing) {
  test::DiagonalOperator block0 = block_of(ladder(30, 0.0, 0.2), 900);
  test::DiagonalOperator block1 = block_of(ladder(20, 700.0, 1.1), 800);
  test::DiagonalOperator block2 = block_of(ladder(25, 300.0, 2.3), 700);
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    Settings s;
    s.limit = 3000.0 / kCm1;
    s.threads = threads;
    const Block all[] = {{&block0, 1, false}, {&block1, 2, false}, {&block2, 3, false}};
    const Block limit_only[] = {{&block0, 1, true}, {&block1, 2, false}, {&block2, 3, false}};
    const Spectrum want = solve_spectrum(all, s);
    const Spectrum got = solve_spectrum(limit_only, s);
    EXPECT_TRUE(same_bits(std::span<const double>(&want.limit, 1), std::span<const double>(&got.limit, 1)));
    EXPECT_TRUE(same_bits(std::span<const double>(&want.lowest, 1), std::span<const double>(&got.lowest, 1)));
    std::vector<const Level*> others;
    for (const Level& l : want.levels)
      if (l.block != 0) others.push_back(&l);
    ASSERT_EQ(got.levels.size(), others.size());
    for (std::size_t l = 0; l < others.size(); ++l) {
      EXPECT_EQ(got.levels[l].block, others[l]->block);
      EXPECT_TRUE(
          same_bits(std::span<const double>(&got.levels[l].energy, 1), std::span<const double>(&others[l]->energy, 1)));
      EXPECT_TRUE(same_bits(got.levels[l].vector, others[l]->vector)) << l;
    }
    EXPECT_GT(want.runs[0].levels, 0);
    EXPECT_EQ(got.runs[0].levels, 0);
    EXPECT_EQ(got.runs[0].steps, want.runs[0].steps);
    EXPECT_EQ(got.runs[0].kept, 0);
    EXPECT_TRUE(got.converged());
  }
}

// An operator that states a dimension and a cost only: what the plan reads.
class CostOnly final : public BlockOperator {
public:
  CostOnly(int dim, double flops) : dim_(dim), flops_(flops) {}
  int dim() const override { return dim_; }
  double flops() const override { return flops_; }
  void apply(std::span<const double>, std::span<double>, parallel::ThreadTeam&) override {}

private:
  int dim_;
  double flops_;
};

// The threads: one slot per block up to the thread count, two shares to
// block 0's, a share of two or more giving one thread to the checks, no team
// beyond what the applies are worth (the rest to the other slots); the
// reference block first, then the costliest.
TEST(PlanSlots, SharesTheThreadsByTheBlocksAndTheirWork) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, double>> blocks;  // dim, flops per apply
    int threads;
    std::vector<int> teams;
    std::vector<bool> checker;
    std::vector<int> order;
  };
  const std::pair<int, double> small{10530, 1.8e6}, large{41000, 1.08e7};
  const Case cases[] = {
      {"one core: one slot, the checks between the steps", {small, small}, 1, {1}, {false}, {0, 1}},
      {"two cores: the blocks side by side", {small, small}, 2, {1, 1}, {false, false}, {0, 1}},
      {"three: one checker", {small, small}, 3, {1, 1}, {true, false}, {0, 1}},
      {"a small grid on many cores: no team beyond one thread", {small, small}, 16, {1, 1}, {true, true}, {0, 1}},
      {"a large grid on fourteen cores: two shares to block 0", {large, large}, 14, {8, 4}, {true, true}, {0, 1}},
      {"more than a block can use goes to the others", {large, large}, 20, {10, 8}, {true, true}, {0, 1}},
      {"a small block 0 before large ones", {small, large, large}, 15, {1, 6, 5}, {true, true, true}, {0, 1, 2}},
      {"a large grid on five: the remainder to the first slot", {large, large}, 5, {2, 1}, {true, true}, {0, 1}},
      {"an empty block takes no slot", {small, {0, 0.0}}, 4, {1}, {true}, {0}},
      {"block 0 first, then the costliest",
       {small, {100, 1e3}, large, small, {5000, 1.8e6}},
       3,
       {1, 1, 1},
       {false, false, false},
       {0, 2, 3, 4, 1}},
  };
  for (const Case& c : cases) {
    std::vector<CostOnly> ops;
    for (const auto& [dim, flops] : c.blocks) ops.emplace_back(dim, flops);
    std::vector<Block> blocks;
    for (std::size_t b = 0; b < ops.size(); ++b) blocks.push_back({&ops[b], b + 1, false});
    Settings s;
    s.threads = c.threads;
    const SlotPlan plan = plan_slots(blocks, s);
    EXPECT_EQ(plan.teams, c.teams) << c.name;
    EXPECT_EQ(plan.checker, c.checker) << c.name;
    EXPECT_EQ(plan.order, c.order) << c.name;
  }
}

TEST(SolveSpectrum, InvariantSubspaceAndEmptyBlock) {
  // One-dimensional block 0: the recursion ends at step 1 with beta = 0; the
  // empty block 1 reports nothing and counts as converged.
  test::DiagonalOperator block0(std::vector<double>{kBase / kCm1});
  test::DiagonalOperator block1({});
  const Spectrum sp = solve_two(block0, block1, Settings{});
  ASSERT_EQ(sp.levels.size(), 1u);
  EXPECT_NEAR(sp.levels[0].energy, kBase / kCm1, 1e-16);
  EXPECT_EQ(sp.levels[0].bound, 0.0);
  EXPECT_EQ(sp.levels[0].vector, std::vector<double>{1.0});
  EXPECT_TRUE(sp.converged());
  EXPECT_EQ(sp.runs[0].steps, 1);
}

}  // namespace
}  // namespace wexla::lanczos
