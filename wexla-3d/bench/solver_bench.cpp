// Where the time of a solver run goes, on the default grid (or another): the
// Lanczos steps and operator applications of each block, the time of one
// application, of the checks and of the Ritz vectors, the whole run, and the
// recursion's own cost per step (its serial sums: the floor of a step however
// fast the Hamiltonian).
//
//   wexla3d_solver_bench [--threads N] [--sequential] [--nr N] [--nx N]
//                        [--limit CM1] [--check-every N] [--max-steps N]
//                        [--store-mb N] [--levels]
// --threads N as in the program: N >= 2 runs the blocks at the same time, A1
// on a team of N - N/2 threads and B2 on N/2; --sequential runs them one after
// the other on one team of N. --levels also prints every level (block, energy
// above the lowest, bound, copies), to compare runs with different settings.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lanczos/recursion.h"
#include "lanczos/solver.h"
#include "lanczos/start_vector.h"
#include "parallel/thread_team.h"
#include "potential/bdata.h"
#include "rovib/basis.h"
#include "rovib/block_hamiltonian.h"

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Seconds per apply of `op`, the best of a few rounds.
double seconds_per_apply(wexla::lanczos::BlockOperator& op) {
  std::vector<double> in(static_cast<std::size_t>(op.dim()), 1e-3), out(in.size());
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; i < 20; ++i) op.apply(in, out);
    best = std::min(best, since(t0) / 20.0);
  }
  return best;
}

// An operator that costs next to nothing: what a step costs beyond the
// Hamiltonian (the serial sums and the division of the recursion).
class Scaling final : public wexla::lanczos::BlockOperator {
public:
  explicit Scaling(int n) : n_(n) {}
  int dim() const override { return n_; }
  void apply(std::span<const double> in, std::span<double> out) override {
    for (int i = 0; i < n_; ++i)
      out[static_cast<std::size_t>(i)] = in[static_cast<std::size_t>(i)] * (1.0 + 1e-3 * (i % 7));
  }

private:
  int n_;
};

// The solver's block 0 is A1, block 1 B2.
const char* name_of(int solver_block) {
  return wexla::rovib::block_name(solver_block == 0 ? wexla::rovib::Block::a1 : wexla::rovib::Block::b2);
}

double seconds_per_bare_step(int n) {
  Scaling op(n);
  constexpr int kSteps = 1000;
  wexla::lanczos::Recursion rec(op, kSteps);
  std::vector<double> q(static_cast<std::size_t>(n));
  wexla::lanczos::start_vector(1, q);
  rec.start(q);
  const Clock::time_point t0 = Clock::now();
  for (int k = 0; k < kSteps; ++k) rec.step();
  return since(t0) / kSteps;
}

}  // namespace

int main(int argc, char** argv) {
  wexla::rovib::BasisParameters p;
  wexla::lanczos::Settings s;
  int threads = 1;
  bool levels = false;
  bool sequential = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() { return i + 1 < argc ? std::atof(argv[++i]) : 0.0; };
    if (a == "--threads") threads = static_cast<int>(value());
    else if (a == "--nr") p.nr = static_cast<int>(value());
    else if (a == "--nx") p.nx = static_cast<int>(value());
    else if (a == "--limit") s.limit_cm1 = value();
    else if (a == "--check-every") s.check_every = static_cast<int>(value());
    else if (a == "--max-steps") s.max_steps = static_cast<int>(value());
    else if (a == "--store-mb") s.store_mb = static_cast<int>(value());
    else if (a == "--levels") levels = true;
    else if (a == "--sequential") sequential = true;
    else {
      std::fprintf(stderr, "wexla3d_solver_bench: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  wexla::complete_bdata();
  const wexla::rovib::Basis basis(p);
  const bool together = threads >= 2 && !sequential;
  wexla::parallel::ThreadTeam a1_team(together ? threads - threads / 2 : threads), b2_team(together ? threads / 2 : 1);
  wexla::rovib::BlockHamiltonian a1(basis, wexla::rovib::Block::a1, a1_team);
  wexla::rovib::BlockHamiltonian b2(basis, wexla::rovib::Block::b2, together ? b2_team : a1_team);
  s.blocks_together = together;
  s.page_ahead = threads >= 2;
  s.teams = {&a1_team, together ? &b2_team : &a1_team};
  const double apply_a1 = seconds_per_apply(a1);
  const double apply_b2 = seconds_per_apply(b2);
  const Clock::time_point t0 = Clock::now();
  const wexla::lanczos::Spectrum sp = wexla::lanczos::solve_spectrum(a1, b2, s);
  const double total = since(t0);
  std::printf("grid nr %d nx %d, blocks %d + %d, %d thread(s), %s, limit %.1f cm-1, check every %d\n", p.nr, p.nx,
              a1.dim(), b2.dim(), threads, together ? "blocks at the same time" : "one block after the other",
              s.limit_cm1, s.check_every);
  const double apply[2] = {apply_a1, apply_b2};
  for (int b = 0; b < 2; ++b) {
    const wexla::lanczos::BlockRun& r = sp.runs[static_cast<std::size_t>(b)];
    const int applies = r.matvecs + r.ahead;
    std::printf(
        "%s: %d levels, %d steps, %d applies (%s) + %d ahead, converged %s; %.3f s: applies %.3f s (%.1f us "
        "each), checks %.3f s (%d), Ritz vectors %.3f s, rest %.3f s\n",
        name_of(r.block), r.levels, r.steps, r.matvecs, r.second_pass ? "two passes" : "one pass", r.ahead,
        r.converged ? "yes" : "no", r.seconds, applies * apply[b], apply[b] * 1e6, r.check_seconds, r.checks,
        r.vector_seconds, r.seconds - applies * apply[b] - r.check_seconds - r.vector_seconds);
  }
  std::printf("run %.3f s, %zu levels; a step without the Hamiltonian (sums, division): %.1f us (A1)\n", total,
              sp.levels.size(), seconds_per_bare_step(a1.dim()) * 1e6);
  if (levels) {
    for (const wexla::lanczos::Level& l : sp.levels) {
      std::printf("%s %14.6f %9.2e %3d\n", name_of(l.block), (l.energy - sp.lowest) * wexla::kAutocm,
                  l.bound * wexla::kAutocm, l.copies);
    }
  }
  return 0;
}
