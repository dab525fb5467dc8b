#pragma once
// The levels of a list of blocks of one problem (the symmetry blocks of a
// Hamiltonian) by the plain Lanczos recursion. The blocks are known by their
// index in the list; naming them is the caller's.
//
// Units. Every energy, of the settings as of the results, is in the unit of
// the operators (hartree for the system's Hamiltonians): the solver converts
// none. A program that reads and prints another unit converts at its edge.
//
// The limit. Block 0 is the reference: limit = lowest + settings.limit, the
// lowest being the smallest Ritz value of block 0 at its last check. Levels up
// to the limit (within the merge tolerance, level_rules.h) are reported, of
// block 0 and of every other block (settings.limit = 0 gives the lowest
// level). The result is that of this order of work: block 0 first, then each
// other block with the limit fixed by block 0. A block may be "limit only": it
// runs as any other (block 0 fixes the limit that way) but reports no level
// and no vector.
//
// Blocks side by side. The solver shares out settings.threads among slots of
// thread teams that take the blocks in an order, block 0 first (schedule.h).
// A block started while block 0 is still running steps on while block 0's
// limit is provisional; its checks wait for the final limit and are then made
// in order, so that its levels, bounds, step counts and vectors are those of
// the order of work above, bit for bit (block_solver.h). Every sum of the
// recursion and of the Ritz vectors has an order that depends on the block's
// dimension alone, so which slot, team or thread runs a block changes no bit.
//
// Each block runs the three-term recursion (recursion.h) from its own start
// vector (start_vector.h, the block's seed) and checks its tridiagonal matrix
// T_k at the steps of next_check and at the cap (level_rules.h):
//   - the Ritz values of T_k up to `margin` above the limit, by Sturm
//     bisection, with their residual bounds |beta_k s_i(k)| (s_i by inverse
//     iteration, ritz.h);
//   - converged values (bound <= bound_max) merged into levels, copies counted;
//     unconverged values are not levels;
//   - the block stops at the first complete check (no level missing, none
//     spurious: the rule is stated in level_rules.h). A block that reaches
//     max_steps first reports the levels it has, with converged = false in its
//     BlockRun.
//
// Vectors. The eigenvector of every level, y = sum_k s(k) q_k, s the
// eigenvector of T_K of the level's representative, by the blocked updates of
// ritz.h. A block keeps the first m of its Lanczos vectors during the first
// pass, m = min(max_steps, its share of kept_bytes / (8 dim)); its share is
// kept_bytes dim / (the sum of dim over the blocks with vectors), so that the
// blocks hold no more than kept_bytes together however many run at once, and
// m (with the count of applications) does not depend on the threads. When
// K <= m the vectors come from the kept ones; otherwise the kept q_1..q_m
// serve the first m terms and the recursion is resumed from q_{m-1}, q_m (it
// reproduces every later q_k bit for bit) for the rest, buffered kRitzPanel at
// a time. The ways give the same bits. Applications of the operator: K per
// block, plus K - max(m, 1) for a second pass. The kept vectors of all blocks
// live in one store for the solve (kept_store.h): a block takes chunks of it
// as its steps reach them (its K vectors, not its m, are touched) and gives
// them back when it ends, to the blocks after it.
//
// Failures. An exception anywhere in the run (an operator's apply on any
// thread of a team, a check, an allocation, a thread that cannot be started:
// parallel::ThreadStartError) stops every block at its next step or wait and
// is rethrown to the caller once every thread has ended; a block waiting for
// block 0's limit when block 0 fails ends too.
//
// Deterministic: the same operators and settings give the same bits, whatever
// the threads; only the seconds and BlockRun::ahead depend on the machine and
// the timing. A check allocates its own work (the bisection and the copy
// rule), nothing else is allocated inside the steps.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "lanczos/block_operator.h"
#include "lanczos/kept_store.h"

namespace wexla::lanczos {

// One block of the problem. The operator must outlive the solve; distinct
// blocks have distinct operator objects (they may run at the same time).
struct Block {
  BlockOperator* op = nullptr;
  std::uint64_t seed = 1;   // of the start vector
  bool limit_only = false;  // no levels, no vectors reported
};

// The energies in the operators' unit; their defaults are those of a
// molecule's vibrational levels in hartree.
struct Settings {
  double limit = 0.0;                             // report levels up to this above the lowest (0: the lowest)
  int max_steps = 20000;                          // step cap per block
  double bound_max = 5e-9;                        // a Ritz value is converged when its bound is <= this
  int check_every = 50;                           // steps between checks, at least
  double check_growth = 0.1;                      // and at least this fraction of the steps done (see next_check)
  double merge_tol = 5e-10;                       // copies closer than this (plus their bounds) are one level
  double margin = 2.5e-3;                         // Ritz values up to this above the limit are examined
  double rule_scale = 1.0;                        // the copy rule decides on the values times this (level_rules.h)
  bool vectors = true;                            // compute the eigenvectors
  std::size_t kept_bytes = std::size_t{1} << 30;  // the kept Lanczos vectors of all blocks together (0: always a
                                                  // second pass)
  int threads = 1;  // the threads shared out over the slots: their teams and their checks' threads (schedule.h)
  // A helper thread per running block brings the pages of its kept vectors
  // in ahead of the recursion (kept_store.h; same bits); with threads >= 2.
  bool page_ahead = false;
};

struct Level {
  int block = 0;               // index into the list
  double energy = 0;           // in the operators' unit, as every energy here
  double bound = 0;            // residual bound
  int copies = 0;              // converged Ritz values merged into this level
  std::vector<double> vector;  // normalised block vector (empty when not asked for)
};

struct BlockRun {
  int block = 0;
  int steps = 0;              // Lanczos steps of the first pass
  int matvecs = 0;            // operator applications the result needs, both passes
  int ahead = 0;              // applications beyond the stop, made while waiting for block 0's limit
  int kept = 0;               // Lanczos vectors kept in the first pass (m)
  bool second_pass = false;   // some vectors came from a second pass (not all kept)
  bool converged = false;     // the last check was complete (an empty block: true)
  int levels = 0;             // levels reported for this block (0 for a limit-only block)
  int team = 0;               // threads of the team that ran it
  double seconds = 0;         // wall time of the block, both passes
  double check_seconds = 0;   // of which in the checks
  double vector_seconds = 0;  // of which in the Ritz vectors (a second pass included)
  int checks = 0;
  // At the last check: unconverged values below the limit that no level
  // explains (rule (a) of level_rules.h), each a level that may be missing.
  int unexplained = 0;
};

struct Spectrum {
  std::vector<Level> levels;   // ascending energy (the lower block index first on a tie), reported blocks
  std::vector<BlockRun> runs;  // one per block, in the order of the list
  double lowest = 0;           // energy of the lowest level of block 0
  double limit = 0;            // lowest Ritz value of block 0 + settings.limit
  KeptUse kept;                // what the store of the kept vectors has done to the end (machine-dependent)
  bool converged() const {
    for (const BlockRun& r : runs)
      if (!r.converged) return false;
    return true;
  }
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

// The blocks. Preconditions: blocks[0].op->dim() >= 1, every other dim() >= 0
// (an empty block reports nothing and counts as converged), limit >= 0,
// max_steps >= 1, check_every >= 1, bound_max > 0, merge_tol >= 0, margin >= 0,
// rule_scale > 0, threads >= 1.
// `progress` (if set) is called after every check and at the end of each
// pass, one call at a time.
Spectrum solve_spectrum(std::span<const Block> blocks, const Settings& settings,
                        const std::function<void(const Progress&)>& progress = {});

// The same with the kept vectors in the caller's store, which keeps its
// chunks for the solves that follow (the groups of blocks of one run: no new
// mapping, no page faulted in twice); the store must outlive the solve and
// serve one solve at a time. The first form makes a store of its own and
// returns it to the system, on a thread of its own, when the solve ends.
Spectrum solve_spectrum(std::span<const Block> blocks, const Settings& settings, KeptStore& store,
                        const std::function<void(const Progress&)>& progress = {});

// The two-block problem, block 0 with seed 1 and block 1 (possibly empty)
// with seed 2: a symmetric and an antisymmetric block of J = 0.
Spectrum solve_spectrum(BlockOperator& block0, BlockOperator& block1, const Settings& settings,
                        const std::function<void(const Progress&)>& progress = {});

}  // namespace wexla::lanczos
