#pragma once
// One run, from the problem's definition to its table: the library's sequence
// that a program drives and any other caller can drive the same way.
//
//   Run run(request, memory_ceiling());  // the problem made; refused before
//                                        // any work: a grid that cannot hold
//                                        // the molecule, a run beyond memory
//   ...open the outputs...               // (the caller's; still no work done)
//   run.deliver_to(consumer);            // stages that need the vectors
//   run.solve(observer);                 // the work; each finished block to
//                                        // the consumers (finished_block.h)
//   write(run.table())                   // everything else is in the table
//
// solve: the grid notes as warnings; the problem's blocks built and solved
// (solve.h), every level up to the limit above the lowest (the J = 0 ground
// level of a rotational run) with its vector; the labels of each block, side
// by side (labels.h); the rows of the table, with the geometry
// (assignment/expectation.h, the molecule's masses: water's in electron
// masses, the bits of the constants record, any other's in u) and the
// weights on the grid's edges of each level of a J = 0 run; with
// check_convergence the problem remade on each enlarged grid
// (check_convergence.h); what the run says about itself (checks.h); with
// temperatures, the partition function of its levels (partition.h). With
// request.transitions (a rotational run), the line list of its levels
// (transitions.h): the dipole's matrices built and the surface evaluated in
// the constructor (refused there when the surface cannot be used), the stage
// the first consumer of the finished blocks, its lines and Q made from the
// final table before the other consumers' on_end, Q's warning among the
// table's.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/machine_memory.h"
#include "lanczos/solver.h"
#include "problem/finished_block.h"
#include "problem/memory.h"
#include "problem/observer.h"
#include "problem/problem.h"
#include "problem/table.h"
#include "problem/transitions.h"

namespace wexla::problem {

struct Request {
  Definition problem;
  double limit_cm1 = 12000.0;  // levels up to this above the lowest, cm-1
  bool limit_default = false;  // a rotational run's limit not given: rotational_limit.h's
  // The solver's settings: the limit (limit_cm1), its caps and tolerances;
  // the threads, the paging and the vectors are the run's.
  lanczos::Settings settings;
  std::optional<int> max_steps;  // as asked (--max-steps), for the estimate and the warnings' words
  int threads = 1;
  bool check_convergence = false;
  // Every level's vector stays in Run::spectrum() after solve (the pictures
  // of a J = 0 run); otherwise a block's vectors are freed once its
  // consumers have seen it.
  bool keep_vectors = false;
  // What the grid was not checked for (default_grid.h), said first and kept
  // in the table.
  std::vector<std::string> grid_notes;
  // A rotational run: the temperatures (K) of the partition function of its
  // levels (partition.h), in the order given; the table's `partition`.
  std::vector<double> temperatures;
  // The line list of a rotational run (transitions.h); none without.
  std::optional<TransitionsRequest> transitions;
};

class Run {
public:
  // The problem of the request. Refused before the work (Fatal, status 2): a
  // grid that cannot hold the molecule (check_grid_before_work of checks.h),
  // a run whose memory estimate with the stacks of its threads exceeds
  // `ceiling` (memory.h; with the transitions' bytes_from_sizes); a dipole
  // surface that cannot be evaluated on the grid (transitions.h).
  Run(Request request, const std::optional<MemoryCeiling>& ceiling);

  const Request& request() const { return request_; }
  const MemoryEstimate& memory() const { return memory_; }

  // `consumer` gets every finished block, then the final table
  // (finished_block.h); it must outlive solve. Consumers are served in the
  // order registered.
  void deliver_to(BlockConsumer& consumer);

  // The work; its stages, progress, notes and warnings go to `observer`. A
  // thread the system cannot start ends it through Fatal (status 2); the
  // observer's stop flag, once set, ends it with lanczos::Stopped at the next
  // step or stage (observer.h), the table not made.
  void solve(Observer& observer);

  // After solve.
  const Table& table() const { return table_; }
  Problem& problem() { return problem_; }
  // The solver's levels in the table's order; their vectors only with
  // Request::keep_vectors.
  const lanczos::Spectrum& spectrum() const { return spectrum_; }
  // With request.transitions, after solve.
  const std::optional<Transitions>& transitions() const { return transitions_; }

private:
  Request request_;
  Problem problem_;
  MemoryEstimate memory_;
  lanczos::Spectrum spectrum_;
  Table table_;
  std::vector<BlockConsumer*> consumers_;
  std::unique_ptr<TransitionsStage> stage_;
  std::optional<Transitions> transitions_;
};

}  // namespace wexla::problem
