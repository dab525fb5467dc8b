#pragma once
// The levels of two blocks of one operator (two symmetry blocks of a
// Hamiltonian) by the plain Lanczos recursion. The blocks are known by index:
// block 0 holds the lowest level and fixes the limit, block 1 is solved below
// that limit; naming them is the caller's.
//
// Order of work: block 0 first, then block 1 with the limit fixed by block 0:
// limit = lowest + limit_cm1, the lowest being the smallest Ritz value of
// block 0 at its last check. Levels up to limit + merge_tol are reported
// (limit_cm1 = 0 gives the lowest level). With blocks_together the recursion
// of block 1 runs on its own thread at the same time as block 0's: its checks,
// at the same steps, wait for block 0's final limit and are then made in
// order, and block 1 stops at the first complete one, so the levels, bounds,
// step counts and vectors are those of the order above, bit for bit.
// Meanwhile block 1 steps on (those applications, wasted when block 1 turns out
// to have been done, are counted in BlockRun::ahead) until a check with block
// 0's provisional limit (its lowest Ritz value so far) is complete: there it
// waits for the final limit. The two blocks then need two kept-vector
// storages.
//
// Each block runs the three-term recursion (recursion.h) from its own start
// vector (start_vector.h) and checks its tridiagonal matrix T_k at the steps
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
// used by block 0 and then by block 1; one per block when together), else by
// a second pass of the recursion from the same start vector, which reproduces
// every q_k bit for bit; the two ways give the same bits. Applications of the
// operator: K per block, plus K - 1 for a second pass.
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

#include "lanczos/block_operator.h"
#include "parallel/thread_team.h"

namespace wexla::lanczos {

struct Settings {
  double limit_cm1 = 12000.0;                   // report levels up to this above the lowest, cm-1
  int max_steps = 20000;                        // step cap per block
  double bound_max_cm1 = 1e-3;                  // a Ritz value is converged when its bound is <= this, cm-1
  int check_every = 50;                         // steps between checks, at least
  double check_growth = 0.1;                    // and at least this fraction of the steps done (see next_check)
  double merge_tol_cm1 = 1e-4;                  // copies closer than this (plus their bounds) are one level, cm-1
  double margin_cm1 = 500.0;                    // Ritz values up to this above the limit are examined, cm-1
  std::array<std::uint64_t, 2> seeds = {1, 2};  // start-vector seed of each block
  bool vectors = true;                          // compute the eigenvectors
  int store_mb = 512;                           // memory for the kept Lanczos vectors, MB, per storage (0: always a
                                                // second pass)
  // Run the two blocks at the same time, block 1 on a thread of its own (same bits).
  bool blocks_together = false;
  // A helper thread per kept-vector storage brings its pages in ahead of the
  // recursion (page_ahead.h; same bits).
  bool page_ahead = false;
  // Teams (optional) that add up the Ritz vectors of each block (same bits):
  // each idle whenever its block's operator is not being applied, e.g. the
  // team of that operator; the same team for both only when not together.
  std::array<parallel::ThreadTeam*, 2> teams{};
};

struct Level {
  int block = 0;               // 0 or 1
  double energy = 0;           // hartree
  double bound = 0;            // residual bound, hartree
  int copies = 0;              // converged Ritz values merged into this level
  std::vector<double> vector;  // normalised block vector (empty when not asked for)
};

struct BlockRun {
  int block = 0;
  int steps = 0;              // Lanczos steps of the first pass
  int matvecs = 0;            // operator applications the result needs, both passes
  int ahead = 0;              // applications beyond the stop, made while waiting for block 0's limit
  bool second_pass = false;   // the vectors came from a second pass (not kept)
  bool converged = false;     // the last check was complete
  double seconds = 0;         // wall time of the block, both passes
  double check_seconds = 0;   // of which in the checks
  double vector_seconds = 0;  // of which in the Ritz vectors (a second pass included)
  int checks = 0;
  int levels = 0;  // levels reported for this block
  // At the last check: unconverged values below the limit that no level
  // explains (rule (a) of level_rules.h), each a level that may be missing.
  int unexplained = 0;
};

struct Spectrum {
  std::vector<Level> levels;     // ascending energy (block 0 first on a tie), both blocks, up to the limit
  std::array<BlockRun, 2> runs;  // block 0, block 1
  double lowest = 0;             // energy of the lowest level (block 0), hartree
  double limit = 0;              // lowest Ritz value of block 0 + limit_cm1, hartree
  bool converged() const { return runs[0].converged && runs[1].converged; }
};

struct Progress {
  int block = 0;
  int step = 0;
  int converged_levels = 0;  // at the last check
  double seconds = 0;        // since the start of solve_spectrum
};

// The step of the check after one at step k: k + max(check_every,
// floor(check_growth k)). A check costs about (values below the limit) x k
// divisions, so intervals that grow with k keep its share of the run bounded,
// at the price of at most a fraction check_growth of extra steps.
int next_check(int k, const Settings& settings);

// Blocks 0 and 1. Preconditions: block0.dim() >= 1, block1.dim() >= 0 (an
// empty block reports nothing), limit_cm1 >= 0, max_steps >= 1, check_every
// >= 1, bound_max_cm1 > 0. `progress` (if set) is called after every check and
// at the end of each pass.
Spectrum solve_spectrum(BlockOperator& block0, BlockOperator& block1, const Settings& settings,
                        const std::function<void(const Progress&)>& progress = {});

}  // namespace wexla::lanczos
