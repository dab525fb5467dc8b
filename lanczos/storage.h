#pragma once
// The memory a solve needs (solver.h), block by block and for the blocks that
// run at the same time: what a program states before the work, and refuses
// when the machine cannot hold it. The operators' own storage is not counted
// (the caller's).
//
// With n a block's dimension, M = max_steps, K its steps, L the levels it
// reports and m its kept vectors (kept_vectors below), in doubles:
//   recursion  4 n + 2 K             start vector, q_k, q_{k-1}, H q_k; T_k
//   checks     M + 37 K              inverse iteration's start vector (M)
//                                    and work (6 K, and 17 K for eight
//                                    values side by side), the
//                                    eigenvectors of a cluster or of the
//                                    values side by side (8 K) and of the
//                                    value in hand (K), the Ritz values
//                                    and their bounds (3 K), the bisection
//                                    of a check (2 K)
//              + (M + 17 K) c        a block whose checks waited for block
//                                    0's limit and are made side by side on
//                                    c threads (check_threads), one value
//                                    at a time
//   kept       min(K, m) n           the Lanczos vectors of the first pass
//   ritz       K L                   the coefficients s_l(k)
//              + 64 (n + L)          the second pass's panel (when K > m;
//                                    its 64 n are kept vectors already used
//                                    when m >= 64, counted all the same)
//   vectors    L n                   the levels' vectors, held to the end
// A limit-only block, or a solve without vectors, keeps nothing and forms no
// vector: recursion and checks only. The work is sized by M and touched up to
// the steps taken (untouched.h), which the sizes above count; before a run,
// K = M bounds them. The kept vectors are the
// pages touched: chunks of the run's store taken as the steps reach them,
// touched up to K n (and the large page that holds the end, with a helper up
// to its lead of 32 vectors: kept_store.h); the store keeps them for the
// blocks that follow.
//
// Peak: the vectors of every block (the result) plus the working storage
// (recursion + checks + kept + ritz) of the `at_once` blocks with the most,
// as if they all ran at the same time (plan_slots of schedule.h gives the count of slots).
// With one slot the kept storage serves the next block: the largest kept
// part and the largest rest are added then (with several, the store's chunks
// serve the blocks that follow too, which the sum of the largest bounds). A run's resident memory stays
// below 1.05 times the peak stated, and one slot's within 5 % of it (tested);
// blocks on slots of their own that do not in fact run at the same time take
// less.
//
// The kept vectors in the two ways (ritz.h): when all K fit (K <= m), K n
// values and one pass; otherwise m n values, a panel of 64 n, and K - m more
// applications of the operator. The budget kept_bytes bounds the kept
// vectors of all blocks together, whatever runs at once; kept_budget gives a
// run the memory its machine can give.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "lanczos/solver.h"

namespace wexla::lanczos {

// One block as the estimate sees it. Before a run its levels and steps are
// not known: levels <= dim and steps <= max_steps bound them; the system's
// grids take some 30 to 40 steps per level below the limit (plus the steps a
// block takes ahead while others wait, a check interval at most).
struct BlockShape {
  int dim = 0;
  int levels = 0;  // levels it will report (an upper bound before a run)
  int steps = 0;   // Lanczos steps of its first pass (max_steps for the bound)
  bool limit_only = false;
  int check_threads = 0;  // threads of the checks made side by side (0: none; at most its team, 2 at least)
};

// Bytes of one block.
struct BlockStorage {
  std::size_t recursion = 0;
  std::size_t checks = 0;
  std::size_t kept = 0;
  std::size_t ritz = 0;
  std::size_t vectors = 0;
  std::size_t working() const { return recursion + checks + kept + ritz; }
};

struct SolveStorage {
  std::vector<BlockStorage> blocks;
  std::size_t peak = 0;  // bytes
};

// The Lanczos vectors block b may keep, m: its share of kept_bytes,
// kept_bytes n_b / (the sum of n over the blocks with vectors), in whole
// vectors, at most max_steps; 0 for a limit-only or empty block and without
// vectors. The share does not depend on the threads.
std::vector<int> kept_vectors(std::span<const BlockShape> blocks, const Settings& settings);

// The storage of a solve of `blocks` with `settings`, `at_once` of them
// running at the same time (at least 1).
SolveStorage solver_storage(std::span<const BlockShape> blocks, const Settings& settings, int at_once);

// The budget of the kept vectors (Settings::kept_bytes) when the user gives
// none: `can_give`, the memory the machine can give the run (at most what it
// has: common/machine_memory.h, memory_available), less the rest of the run:
// the solve's storage apart from the kept vectors (solver_storage of `blocks`
// with nothing kept, each block's second-pass panel included, `at_once` of
// them at the same time) and `others`, the caller's (operators, grids, the
// program, the threads' stacks). 0 when nothing is left: every vector then
// comes from a second pass, and a run whose rest alone exceeds the machine is
// for the caller to refuse.
std::size_t kept_budget(std::span<const BlockShape> blocks, const Settings& settings, int at_once,
                        std::uint64_t can_give, std::uint64_t others);

}  // namespace wexla::lanczos
