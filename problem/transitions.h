#pragma once
// The transitions stage of a rotational run: the line list of its levels
// with a dipole surface, as a consumer of the run's finished blocks.
//
//   TransitionsStage stage(problem, request, threads);  // the dipole's matrices on
//                                                       // the problem's grid: the
//                                                       // surface evaluated (its
//                                                       // refusals), before the work
//   for each block b of the problem, in its order, once solved and labelled:
//     stage.on_block(b, its levels' rows, their vectors, borrowed or copied);
//   Transitions t = stage.finish(table);               // the lines, Q, intensities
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
// J = 0 + block, has no levels when J = 0 is not listed); on_block takes them
// in that order and the lines are those of linelist/line_list.h, which holds a
// block only while a later one pairs with it (the blocks of J and J - 1).
// on_block asserts that the block's basis is the one of the dipole's grid
// (VibrationalDipole::matches).
//
// The levels. A block's levels as the table has them (ascending energy), each
// with its energy above the J = 0 ground and its exchange class: for a
// molecule with exchange symmetry the class of the level's C2v(M) symmetry
// (A1, A2 even; B1, B2 odd: the nuclear-spin species, ortho with ortho, para
// with para), for one without (HDO) none (exchange_class: the one place that
// decides it).
//
// finish(table) maps the lines to the table's rows (level i of block b is
// the i-th row of block b) and, with a temperature, computes Q(T) from the
// table's levels (linelist/partition.h, ascending energy, each level's spin
// weight times 2J + 1, the J of the run, its limit) and each line's intensity
// (linelist/intensity.h, with the upper level's degeneracy and the lower
// level's energy), keeping only those of at least intensity_min. Q's warning,
// when it is not converged, is the stage's warning. Lines in the stage's order
// (linelist/line_list.h); the outputs sort them.
//
// Threads: the dipole and the transition moments run on a team of `threads`
// (the same bits for any count). Memory: bytes_from_sizes, the dipole's
// matrices and points and the kernel's work, known before anything is built.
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
};

// The level's class for the nuclear-spin rule: +1 or -1, 0 without exchange
// symmetry.
int exchange_class(const rovib::Isotopologue& molecule, const LevelRow& row);

class TransitionsStage {
public:
  TransitionsStage(Problem& problem, TransitionsRequest request, int threads);
  ~TransitionsStage();
  TransitionsStage(const TransitionsStage&) = delete;
  TransitionsStage& operator=(const TransitionsStage&) = delete;

  // The dipole's storage and the kernel's work of a run of `problem`, from
  // its sizes alone.
  static double bytes_from_sizes(const Problem& problem, int extra_points = 8);

  // Block b's levels, its table rows in ascending energy, and their vectors
  // in the block's basis (one per row).
  void on_block(int b, std::span<const LevelRow* const> rows, std::span<const std::span<const double>> vectors,
                linelist::LineList::Vectors how);

  Transitions finish(const Table& table);

private:
  Problem& problem_;
  TransitionsRequest request_;
  parallel::ThreadTeam team_;
  std::unique_ptr<linelist::VibrationalDipole> dipole_;
  std::unique_ptr<linelist::LineList> list_;
};

}  // namespace wexla::problem
