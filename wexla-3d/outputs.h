#pragma once
// The files a run of wexla-3d writes besides its table: --svg-spectrum, the
// pictures of --svg-wavefunction, the folder of --save-states, the states
// file of --states, the picture of --svg-ladders and the partition-function
// file of --partition-file (--J). All are opened
// before any work and none emptied until all are open: a path that cannot be
// written ends the run at once, and every earlier result stays as it was.
// The folder of --save-states is created and each of its files checked
// (StatesFolder::prepare of save_states.h).
//
// Before opening, two outputs that are one file (every file the folder of
// --save-states will hold among them), and an output that is the standard
// output or the error stream, are refused (common/file_identity.h).
// The picture of a level the run does not find is not written (its file is
// left as it was); the run refuses it once the table and the other pictures
// are out. The pictures of a run are moved into place together, and so are
// the states file, the files of the line list (line_outputs.h), the ladders
// and the partition-function file (commit_together of common/output_file.h).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app3d/lines.h"
#include "app3d/options.h"
#include "common/output_file.h"
#include "output/ladder_svg.h"
#include "output/states_file.h"
#include "problem/run.h"
#include "problem/table.h"
#include "wexla-3d/line_outputs.h"

namespace wexla::app3d {

class StatesFolder;

class Outputs {
public:
  // Checks the paths and opens every file of a run of `problem`; io_error
  // (status 2) on the first that cannot be used.
  Outputs(const Options& options, problem::Problem& problem);
  ~Outputs();

  // Registers with `run` the outputs written from its finished blocks as it
  // goes (the saved states, finished_block.h). Before run.solve.
  void deliver(problem::Run& run);

  // Writes every other file asked for from the solved run: the spectrum;
  // the wavefunction of every level asked for that the table holds (the
  // problem's half grids, the vectors kept by the run); the states file and
  // the ladders.
  void write(problem::Run& run);

  // Ends the run (io_error("command line", ...), status 2) when a picture
  // asked for names a level beyond those in `table`.
  void refuse_missing_levels(const problem::Table& table) const;

private:
  std::unique_ptr<OutputFile> spectrum_;
  std::vector<std::pair<int, std::unique_ptr<OutputFile>>> wavefunctions_;  // level number, file
  std::unique_ptr<StatesFolder> states_folder_;                             // --save-states, or none
  std::vector<std::string> other_paths_;                                    // every output but the folder's
  std::unique_ptr<OutputFile> states_, ladders_, partition_;
  std::unique_ptr<LineOutputs> lines_;
};

// The levels of a run for the ladder picture (those of the states file:
// state_levels of app3d/lines.h).
std::vector<output::LadderLevel> ladder_levels(const problem::Table& table);
// The ladders' legend: ortho and para with the molecule's weights, the two
// exchange classes with weights not known, or no exchange symmetry.
output::LadderLegend ladder_legend(const rovib::Isotopologue& molecule);

}  // namespace wexla::app3d
