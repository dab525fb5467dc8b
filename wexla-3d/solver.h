#pragma once
// The levels of both symmetry blocks by the plain Lanczos recursion.
//
// Order of work: the A1 block first (it holds the lowest level), then B2 with
// the limit fixed by A1: limit = lowest + limit_cm1, the lowest being the
// smallest Ritz value of the A1 block at its last check. Levels up to
// limit + merge_tol are reported (limit_cm1 = 0 gives the lowest level).
// With blocks_together the B2 recursion runs on its own thread at the same
// time as A1's: its checks, at the same steps, wait for A1's final limit and
// are then made in order, and B2 stops at the first complete one, so the
// levels, bounds, step counts and vectors are those of the order above, bit
// for bit. Meanwhile B2 steps on (those applications, wasted when B2 turns out
// to have been done, are counted in BlockRun::ahead) until a check with A1's
// provisional limit (its lowest Ritz value so far) is complete: there it waits
// for the final limit. The two blocks then need two kept-vector storages.
//
// Each block runs the three-term recursion (lanczos3d.h) from its own start
// vector (start_vector3d.h) and checks its tridiagonal matrix T_k at the steps
// of next_check and at the cap (level_rules.h):
//   - the Ritz values of T_k up to margin_cm1 above the limit, by Sturm
//     bisection, with their residual bounds |beta_k s_i(k)| (s_i by inverse
//     iteration, ritz.h);
//   - converged values (bound <= bound_max) merged into levels, copies counted;
//     unconverged values are not levels;
//   - the block stops at the first complete check (no level missing, none
//     spurious: the rule is stated in level_rules.h). A block that reaches
//     max_steps first reports the levels it has, with converged = false in its
//     BlockRun.
// Then the eigenvector of every level, y = sum_k s(k) q_k, s the eigenvector
// of T_K of the level's representative: from the Lanczos vectors kept during
// the first pass when K dim doubles fit in store_mb megabytes (one storage,
// used by A1 and then by B2; one per block when together), else by a second pass of the recursion from the
// same start vector, which reproduces every q_k bit for bit; the two ways give
// the same bits. Applications of the operator: K per block, plus K - 1 for a
// second pass.
//
// Deterministic: the same operators and settings give the same bits, whatever
// the number of threads inside the operators (the recursion's sums are serial
// and in a fixed order, the check steps depend on k alone); only the seconds
// depend on the machine. A check allocates its own work (the bisection and the
// copy rule), nothing else is allocated inside the steps.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "wexla-3d/block_operator.h"
#include "wexla-3d/symmetry.h"
#include "parallel/thread_team.h"

namespace wexla {

struct SolverSettings {
  double limit_cm1 = 12000.0;    // report levels up to this above the lowest, cm-1
  int max_steps = 20000;         // step cap per block
  double bound_max_cm1 = 1e-3;   // a Ritz value is converged when its bound is <= this, cm-1
  int check_every = 50;          // steps between checks, at least
  double check_growth = 0.1;     // and at least this fraction of the steps done (see next_check)
  double merge_tol_cm1 = 1e-4;   // copies closer than this (plus their bounds) are one level, cm-1
  double margin_cm1 = 500.0;     // Ritz values up to this above the limit are examined, cm-1
  std::uint64_t seed_a1 = 1;     // start-vector seeds
  std::uint64_t seed_b2 = 2;
  bool vectors = true;           // compute the eigenvectors
  int store_mb = 512;            // memory for the kept Lanczos vectors, MB, per storage (0: always a
                                 // second pass)
  // Run the two blocks at the same time, B2 on a thread of its own (same bits).
  bool blocks_together = false;
  // A helper thread per kept-vector storage brings its pages in ahead of the
  // recursion (page_ahead.h; same bits).
  bool page_ahead = false;
  // Teams (optional) that add up the Ritz vectors of A1 and B2 (same bits):
  // each idle whenever its block's operator is not being applied, e.g. the
  // team of that operator; the same team for both only when not together.
  std::array<parallel::ThreadTeam*, 2> teams{};
};

struct Level3d {
  Block block = Block::a1;
  double energy = 0;           // hartree
  double bound = 0;            // residual bound, hartree
  int copies = 0;              // converged Ritz values merged into this level
  std::vector<double> vector;  // normalised block vector (empty when not asked for)
};

struct BlockRun {
  Block block = Block::a1;
  int steps = 0;               // Lanczos steps of the first pass
  int matvecs = 0;             // operator applications the result needs, both passes
  int ahead = 0;               // applications beyond the stop, made while waiting for A1's limit
  bool second_pass = false;    // the vectors came from a second pass (not kept)
  bool converged = false;      // the last check was complete
  double seconds = 0;          // wall time of the block, both passes
  double check_seconds = 0;    // of which in the checks
  double vector_seconds = 0;   // of which in the Ritz vectors (a second pass included)
  int checks = 0;
  int levels = 0;              // levels reported for this block
};

struct Spectrum3d {
  std::vector<Level3d> levels;  // ascending energy (A1 first on a tie), both blocks, up to the limit
  std::array<BlockRun, 2> runs; // A1, B2
  double lowest = 0;            // energy of the lowest level (A1), hartree
  double limit = 0;             // lowest A1 Ritz value + limit_cm1, hartree
  bool converged() const { return runs[0].converged && runs[1].converged; }
};

struct SolverProgress {
  Block block = Block::a1;
  int step = 0;
  int converged_levels = 0;  // at the last check
  double seconds = 0;        // since the start of solve_spectrum
};

// The step of the check after one at step k: k + max(check_every,
// floor(check_growth k)). A check costs about (values below the limit) x k
// divisions, so intervals that grow with k keep its share of the run bounded,
// at the price of at most a fraction check_growth of extra steps.
int next_check(int k, const SolverSettings& settings);

// Preconditions: a1.dim() >= 1, b2.dim() >= 0 (an empty block reports
// nothing), limit_cm1 >= 0, max_steps >= 1, check_every >= 1, bound_max_cm1 > 0.
// `progress` (if set) is called after every check and at the end of each pass.
Spectrum3d solve_spectrum(BlockOperator& a1, BlockOperator& b2, const SolverSettings& settings,
                          const std::function<void(const SolverProgress&)>& progress = {});

}  // namespace wexla
