// Where the time of a solver run goes, against its floor, on the default grid
// (or another): the Lanczos steps and operator applications of each block,
// the time of one application on the block's team, of the checks and of the
// Ritz vectors, and the whole run against its one-pass floor (the steps times
// one application, measured in the same run).
//
//   wexla3d_solver_bench [--threads N] [--nr N] [--nx N] [--limit CM1]
//                        [--check-every N] [--max-steps N] [--kept-mb N]
//                        [--levels] [--scaling] [--table] [--J N]
// --threads N: the solver's thread budget (default 1; 0: one per core the
// process may use, as the program's default count would be capped). The
// floor of a block is its steps times one apply on a team of the size it ran
// on; the run's floor is the larger of the longest block's floor and the
// floors' thread-seconds shared over the threads (no run can be faster with
// the same teams). --levels also prints every level (block, energy above the
// lowest, bound, copies), to compare runs with different settings.
// --J N runs instead the rotational blocks of J = N (both parities, on the
// default grid, after J = 0 as a limit-only block that fixes the limit).
// --table prints, for the default grid, for nr 40, nx 50 up to 20000 cm-1
// and for the rotational blocks of J = 3 and J = 7 up to 2000 cm-1, the run (best of
// three) on one thread and on every core against its floor, with the
// process's system time during it, and the default (every core) against the
// best of a sweep of thread counts. A run prints the store of its kept
// vectors (chunks mapped and handed out, bytes touched as large and as small
// pages, large pages found slow, the time of bringing pages in) and the
// solve's user and system time: what the first touch of memory costs. --scaling prints, instead of a run, one apply of
// each block and one step of the recursion without the Hamiltonian (its sums and updates) on teams of 1 .. N threads:
// what the thread choice weighs, and one whole step (apply and recursion).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "lanczos/recursion.h"
#include "lanczos/solver.h"
#include "lanczos/start_vector.h"
#include "parallel/cores.h"
#include "parallel/fixed_sum.h"
#include "parallel/thread_team.h"
#include "potential/bdata.h"
#include "rovib/basis.h"
#include "rovib/block_hamiltonian.h"
#include "rovib/masses.h"
#include "rovib/rotational_basis.h"
#include "rovib/rotational_hamiltonian.h"
#include "wexla-3d/options.h"

// The passes' lambdas return SumLanes by value, inline in this file only
// (fixed_sum.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Seconds per apply of `op` on a team of `threads`, the best of a few rounds.
double seconds_per_apply(wexla::lanczos::BlockOperator& op, int threads) {
  wexla::parallel::ThreadTeam team(threads);
  std::vector<double> in(static_cast<std::size_t>(op.dim()), 1e-3), out(in.size());
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; i < 20; ++i) op.apply(in, out, team);
    best = std::min(best, since(t0) / 20.0);
  }
  return best;
}

// An operator that costs next to nothing: what a step costs beyond the
// Hamiltonian (the recursion's sums and updates). Its output is written chunk
// by chunk on the team, as a Hamiltonian's last pass would.
class Scaling final : public wexla::lanczos::BlockOperator {
public:
  explicit Scaling(int n) : d_(static_cast<std::size_t>(n)) {
    for (std::size_t i = 0; i < d_.size(); ++i) d_[i] = 1.0 + 1e-3 * static_cast<double>(i % 7);
  }
  int dim() const override { return static_cast<int>(d_.size()); }
  double flops() const override { return static_cast<double>(d_.size()); }
  void apply(std::span<const double> in, std::span<double> out, wexla::parallel::ThreadTeam& team) override {
    wexla::parallel::for_chunks(team, in.size(), [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) out[i] = in[i] * d_[i];
    });
  }

private:
  std::vector<double> d_;
};

double seconds_per_bare_step(int n, int threads) {
  Scaling op(n);
  wexla::parallel::ThreadTeam team(threads);
  constexpr int kSteps = 1000;
  wexla::lanczos::Recursion rec(op, kSteps);
  std::vector<double> q(static_cast<std::size_t>(n));
  wexla::lanczos::start_vector(1, q);
  rec.start(q);
  const Clock::time_point t0 = Clock::now();
  for (int k = 0; k < kSteps; ++k) rec.step(team);
  return since(t0) / kSteps;
}

// Seconds per Lanczos step of `op` (its apply and the recursion's sums and
// updates) on a team of `threads`, the best of a few rounds.
double seconds_per_step(wexla::lanczos::BlockOperator& op, int threads) {
  wexla::parallel::ThreadTeam team(threads);
  constexpr int kSteps = 100, kRounds = 5;
  wexla::lanczos::Recursion rec(op, kSteps * kRounds);
  std::vector<double> q(static_cast<std::size_t>(op.dim()));
  wexla::lanczos::start_vector(1, q);
  rec.start(q);
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    const Clock::time_point t0 = Clock::now();
    for (int k = 0; k < kSteps; ++k) rec.step(team);
    best = std::min(best, since(t0) / kSteps);
  }
  return best;
}

// The solver's block 0 is A1, block 1 B2.
const char* name_of(int solver_block) {
  return wexla::rovib::block_name(solver_block == 0 ? wexla::rovib::Block::a1 : wexla::rovib::Block::b2);
}

// One solve of `blocks` with `s`: its seconds and floor, and a line per
// block (named by `name`) when `report`.
struct Measured {
  double seconds = 0.0;
  double floor = 0.0;
  double user = 0.0, system = 0.0;  // the process's processor time during the solve
  wexla::lanczos::Spectrum spectrum;
};

// The process's user and system processor time, seconds.
std::pair<double, double> process_times() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
  return {seconds(r.ru_utime), seconds(r.ru_stime)};
}

// The store of the kept vectors and the system time of the solve: what the
// first touch of memory costs.
void print_storage(const Measured& m) {
  const wexla::lanczos::KeptUse& k = m.spectrum.kept;
  const double mb = 1048576.0;
  std::printf(
      "kept vectors: %d chunks mapped (%.0f MB), handed out %d times; %.1f MB touched, %.1f MB as large pages, %.1f "
      "MB small (%d large pages slow); bringing in %.3f s\n",
      k.chunks, static_cast<double>(k.mapped) / mb, k.taken, static_cast<double>(k.touched) / mb,
      static_cast<double>(k.large) / mb, static_cast<double>(k.small) / mb, k.slow, k.seconds);
  std::printf("solve: user %.3f s, system %.3f s (%.1f %% of the run's %.3f s)\n", m.user, m.system,
              100.0 * m.system / m.seconds, m.seconds);
}

Measured measure(std::span<const wexla::lanczos::Block> blocks, const wexla::lanczos::Settings& s, bool report,
                 const std::function<std::string(int)>& name) {
  Measured m;
  const auto [user0, system0] = process_times();
  const Clock::time_point t0 = Clock::now();
  m.spectrum = wexla::lanczos::solve_spectrum(blocks, s);
  m.seconds = since(t0);
  const auto [user1, system1] = process_times();
  m.user = user1 - user0;
  m.system = system1 - system0;
  double longest = 0.0, thread_seconds = 0.0;
  for (const wexla::lanczos::BlockRun& r : m.spectrum.runs) {
    if (r.steps == 0) continue;
    const double apply = seconds_per_apply(*blocks[static_cast<std::size_t>(r.block)].op, r.team);
    const int applies = r.matvecs + r.ahead;
    const double floor = r.steps * apply;
    longest = std::max(longest, floor);
    thread_seconds += floor * r.team;
    if (!report) continue;
    std::printf(
        "%s: team %d, %d levels, %d steps, %d applies (%d kept%s) + %d ahead, converged %s; %.3f s: applies %.3f s "
        "(%.1f us each), checks %.3f s (%d), Ritz vectors %.3f s, rest %.3f s; floor %.3f s\n",
        name(r.block).c_str(), r.team, r.levels, r.steps, r.matvecs, r.kept, r.second_pass ? ", second pass" : "",
        r.ahead, r.converged ? "yes" : "no", r.seconds, applies * apply, apply * 1e6, r.check_seconds, r.checks,
        r.vector_seconds, r.seconds - applies * apply - r.check_seconds - r.vector_seconds, floor);
  }
  m.floor = std::max(longest, thread_seconds / s.threads);
  return m;
}

// The best of three runs.
Measured best_of(std::span<const wexla::lanczos::Block> blocks, wexla::lanczos::Settings s, int threads) {
  s.threads = threads;
  s.page_ahead = threads >= 2;
  Measured best;
  for (int round = 0; round < 3; ++round) {
    Measured m = measure(blocks, s, false, {});
    if (round == 0 || m.seconds < best.seconds) best = std::move(m);
  }
  return best;
}

// The rotational blocks of J on the default grid, both parities, after the
// J = 0 block (limit only) that fixes the limit.
struct RotationalProblem {
  explicit RotationalProblem(int j) {
    const wexla::rovib::Masses water = wexla::rovib::Masses::water();
    const wexla::rovib::RotationalParameters rp;
    const int kinds[][2] = {{0, 0}, {j, 1}, {j, 0}};  // J, parity flag
    for (const auto& kind : kinds) {
      bases.push_back(
          std::make_unique<wexla::rovib::RotationalBasis>(wexla::rovib::rotational_basis(water, rp, kind[0], kind[1])));
      ops.push_back(std::make_unique<wexla::rovib::RotationalHamiltonian>(*bases.back()));
      blocks.push_back({ops.back().get(), 1 + blocks.size(), kind[0] != j});
      names.push_back("J " + std::to_string(kind[0]) + (kind[1] != 0 ? " p1" : " p0"));
    }
  }
  std::vector<std::unique_ptr<wexla::rovib::RotationalBasis>> bases;
  std::vector<std::unique_ptr<wexla::rovib::RotationalHamiltonian>> ops;
  std::vector<wexla::lanczos::Block> blocks;
  std::vector<std::string> names;
};

// One line of the table per thread count, and the default (every core)
// against the best of a sweep of thread counts.
void table_rows(const char* name, std::span<const wexla::lanczos::Block> blocks, const wexla::lanczos::Settings& s,
                int cores) {
  const Measured one = best_of(blocks, s, 1), all = best_of(blocks, s, cores);
  std::printf("%-30s %8d %9.3f %9.3f %7.2f %9.3f\n", name, 1, one.seconds, one.floor, one.seconds / one.floor,
              one.system);
  std::printf("%-30s %8d %9.3f %9.3f %7.2f %9.3f\n", name, cores, all.seconds, all.floor, all.seconds / all.floor,
              all.system);
  double best = all.seconds;
  int best_threads = cores;
  std::printf("%-30s sweep:", name);
  for (int t = 2; t < cores; t += t < 4 ? 1 : 2) {
    const double seconds = best_of(blocks, s, t).seconds;
    std::printf(" %d %.3f", t, seconds);
    if (seconds < best) {
      best = seconds;
      best_threads = t;
    }
  }
  std::printf("\n%-30s one thread / all %.2f; default (%d) / best (%d threads) %.2f\n", name, one.seconds / all.seconds,
              cores, best_threads, all.seconds / best);
}

// The program's settings (its tolerances, converted at its edge) for the
// levels up to limit_cm1 above the lowest.
wexla::lanczos::Settings program_settings(double limit_cm1) {
  wexla::app3d::Options o;
  o.limit_cm1 = limit_cm1;
  return wexla::app3d::solver_settings(o);
}

// For the default grid and for nr 40, nx 50 up to 20000 cm-1 (the A1 and B2
// blocks), and for the rotational blocks of J = 3 and of J = 7 up to 2000 cm-1 above the
// J = 0 ground (both parities on the default grid, J = 0 fixing the limit):
// the run on one thread and on every core (the program's default) against its
// floor, and the best of a sweep of thread counts against the default.
void floor_table(int cores) {
  std::printf("%-30s %8s %9s %9s %7s %9s\n", "problem", "threads", "run s", "floor s", "ratio", "system s");
  struct Grid {
    const char* name;
    int nr, nx;
    double limit_cm1;
  };
  const Grid grids[] = {{"default grid", 26, 30, 12000.0}, {"nr 40, nx 50, limit 20000", 40, 50, 20000.0}};
  for (const Grid& g : grids) {
    wexla::rovib::BasisParameters p;
    p.nr = g.nr;
    p.nx = g.nx;
    const wexla::rovib::Basis basis(p, wexla::rovib::Masses::water());
    wexla::rovib::BlockHamiltonian a1(basis, wexla::rovib::Block::a1), b2(basis, wexla::rovib::Block::b2);
    const wexla::lanczos::Block blocks[] = {{&a1, 1, false}, {&b2, 2, false}};
    table_rows(g.name, blocks, program_settings(g.limit_cm1), cores);
  }
  const wexla::lanczos::Settings s = program_settings(2000.0);
  for (const int j : {3, 7}) {
    const RotationalProblem rot(j);
    table_rows(j == 3 ? "J = 3 to 2000 cm-1" : "J = 7 to 2000 cm-1", rot.blocks, s, cores);
  }
}

}  // namespace

int main(int argc, char** argv) {
  wexla::rovib::BasisParameters p;
  double limit_cm1 = 12000.0;
  wexla::lanczos::Settings s = program_settings(limit_cm1);
  bool levels = false;
  bool scaling = false;
  bool table = false;
  int rotation = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() { return i + 1 < argc ? std::atof(argv[++i]) : 0.0; };
    if (a == "--threads") s.threads = static_cast<int>(value());
    else if (a == "--nr") p.nr = static_cast<int>(value());
    else if (a == "--nx") p.nx = static_cast<int>(value());
    else if (a == "--limit") {
      limit_cm1 = value();
      s.limit = program_settings(limit_cm1).limit;
    } else if (a == "--check-every") s.check_every = static_cast<int>(value());
    else if (a == "--max-steps") s.max_steps = static_cast<int>(value());
    else if (a == "--kept-mb") s.kept_bytes = static_cast<std::size_t>(value() * 1048576.0);
    else if (a == "--levels") levels = true;
    else if (a == "--scaling") scaling = true;
    else if (a == "--table") table = true;
    else if (a == "--J") rotation = static_cast<int>(value());
    else {
      std::fprintf(stderr, "wexla3d_solver_bench: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (s.threads <= 0) s.threads = wexla::parallel::available_cores();
  s.page_ahead = s.threads >= 2;
  wexla::complete_bdata();
  if (table) {
    floor_table(wexla::parallel::available_cores());
    return 0;
  }
  if (rotation >= 1) {
    const RotationalProblem rot(rotation);
    std::printf("rotational blocks of J = %d (both parities, J = 0 fixing the limit), %d thread(s), limit %.1f cm-1\n",
                rotation, s.threads, limit_cm1);
    const Measured m = measure(rot.blocks, s, true, [&](int b) { return rot.names[static_cast<std::size_t>(b)]; });
    std::printf("run %.3f s, %zu levels; floor %.3f s; run / floor %.2f\n", m.seconds, m.spectrum.levels.size(),
                m.floor, m.seconds / m.floor);
    print_storage(m);
    return 0;
  }
  const wexla::rovib::Basis basis(p, wexla::rovib::Masses::water());
  wexla::rovib::BlockHamiltonian a1(basis, wexla::rovib::Block::a1), b2(basis, wexla::rovib::Block::b2);
  if (scaling) {
    std::printf(
        "grid nr %d nx %d, blocks %d + %d: microseconds per apply (A1, B2), per bare step (A1) and per step (A1)\n",
        p.nr, p.nx, a1.dim(), b2.dim());
    for (int t = 1; t <= s.threads; ++t) {
      std::printf("team %2d: %8.1f %8.1f %8.1f %8.1f\n", t, seconds_per_apply(a1, t) * 1e6,
                  seconds_per_apply(b2, t) * 1e6, seconds_per_bare_step(a1.dim(), t) * 1e6,
                  seconds_per_step(a1, t) * 1e6);
    }
    return 0;
  }
  std::printf("grid nr %d nx %d, blocks %d + %d, %d thread(s), limit %.1f cm-1, check every %d\n", p.nr, p.nx, a1.dim(),
              b2.dim(), s.threads, limit_cm1, s.check_every);
  const wexla::lanczos::Block blocks[] = {{&a1, 1, false}, {&b2, 2, false}};
  const Measured m = measure(blocks, s, true, [](int b) { return std::string(name_of(b)); });
  std::printf("run %.3f s, %zu levels; floor %.3f s; run / floor %.2f\n", m.seconds, m.spectrum.levels.size(), m.floor,
              m.seconds / m.floor);
  print_storage(m);
  if (levels) {
    for (const wexla::lanczos::Level& l : m.spectrum.levels) {
      std::printf("%s %14.6f %9.2e %3d\n", name_of(l.block), (l.energy - m.spectrum.lowest) * wexla::kAutocm,
                  l.bound * wexla::kAutocm, l.copies);
    }
  }
  return 0;
}
