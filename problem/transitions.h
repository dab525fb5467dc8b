#pragma once
// The transitions stage of a rotational run: the line list of its levels
// with a dipole surface, a consumer of the run's finished blocks
// (finished_block.h).
//
//   TransitionsStage stage(problem, request, threads);  // the dipole's matrices on
//                                                       // the problem's grid: the
//                                                       // surface evaluated (its
//                                                       // refusals), before the work
//   run.deliver_to(stage);                             // each block, in the problem's
//                                                       // order, as it is finished
//   Transitions t = stage.finish(table);               // the final table: the lines,
//                                                       // Q, intensities
//
// The dipole. linelist::VibrationalDipole on the problem's radial grids (those
// of block 0, shared by every block), its angular points per block and the
// largest J of the run, with request.extra_points quadrature points beyond
// kmax + n (linelist/vibrational_dipole.h); built on `threads` threads, the
// surface evaluated once for all its geometries: a library that returns an
// error code or a value that is not finite ends the run here
// (dipole/library.h), before any output is emptied.
//
// The blocks. The plan is the problem's blocks in their order (block 0, the
// J = 0 + block, has no levels when J = 0 is not listed); on_block takes each
// finished block and finds its lines with the held earlier blocks
// (linelist/line_list.h), copying the vectors of a block that a later one
// pairs with (the run frees them once its consumers return): the blocks of J
// and J - 1 at most. The block's basis must be the one of the dipole's grid
// (VibrationalDipole::matches; asserted).
//
// The levels. A block's levels in ascending energy, each with its energy
// above the J = 0 ground and its exchange class: for a molecule with
// exchange symmetry the level's class under the exchange of the end atoms,
// from its wavefunction (LevelRow::exchange: the nuclear-spin species, ortho
// with ortho, para with para), for one without (HDO) none (exchange_class:
// the one place that decides it).
//
// finish(table) maps the lines to the final table's rows (level c of block b
// is the row with block b and column c) and, with a temperature, computes
// Q(T) from the table's levels (partition_of of partition.h: ascending energy, each
// level's spin weight times 2J + 1, the J of the run, its limit) and each
// line's intensity (linelist/intensity.h, with the upper level's degeneracy
// and the lower level's energy), keeping only those of at least
// intensity_min. Q's warning, when it is not converged, is the stage's
// warning. Lines in the stage's order (linelist/line_list.h); the outputs
// sort them.
//
// Threads: the dipole and the transition moments run on a team of `threads`
// (the same bits for any count). Memory: bytes_from_sizes, the dipole's
// matrices and points and the kernel's work, known before anything is built;
// the held blocks' copies are at most the vectors of two J, which the run's
// own estimate of its level vectors covers.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dipole/surface.h"
#include "linelist/line_list.h"
#include "linelist/partition.h"
#include "linelist/vibrational_dipole.h"
#include "parallel/thread_team.h"
#include "problem/finished_block.h"
#include "problem/problem.h"
#include "problem/table.h"

namespace wexla::problem {

struct TransitionsRequest {
  std::shared_ptr<const dipole::Surface> surface;
  linelist::LineSelection selection;
  std::optional<double> temperature;    // K; intensities and Q
  std::optional<double> intensity_min;  // cm/molecule, with a temperature
  int extra_points = 8;                 // quadrature points beyond kmax + n
};

// A line of the run: its levels as rows of the table.
struct TransitionRow {
  int upper = 0, lower = 0;         // indices into Table::rows
  double wavenumber = 0;            // cm-1
  double strength = 0;              // debye^2
  double einstein_a = 0;            // s^-1
  std::optional<double> intensity;  // cm/molecule, with a temperature
};

struct Transitions {
  std::string surface;  // the dipole surface's name
  std::vector<TransitionRow> lines;
  std::optional<linelist::PartitionSum> partition;  // with a temperature
  std::vector<std::string> warnings;
  // Wall time of the stage (the dipole, every on_block, finish): for a
  // benchmark, in no output.
  double seconds = 0;
};

// The level's class for the nuclear-spin rule: +1 or -1 (its wavefunction's
// class under the exchange), 0 without exchange symmetry.
int exchange_class(const rovib::Isotopologue& molecule, const LevelRow& row);

class TransitionsStage final : public BlockConsumer {
public:
  TransitionsStage(Problem& problem, TransitionsRequest request, int threads);
  ~TransitionsStage() override;
  TransitionsStage(const TransitionsStage&) = delete;
  TransitionsStage& operator=(const TransitionsStage&) = delete;

  // The dipole's storage and the kernel's work of a run of `problem`, from
  // its sizes alone.
  static double bytes_from_sizes(const Problem& problem, int extra_points = 8);

  void on_block(const FinishedBlock& block) override;

  Transitions finish(const Table& table);

private:
  Problem& problem_;
  TransitionsRequest request_;
  parallel::ThreadTeam team_;
  std::unique_ptr<linelist::VibrationalDipole> dipole_;
  std::unique_ptr<linelist::LineList> list_;
  double seconds_ = 0;
};

}  // namespace wexla::problem
