#pragma once
// The files a run of wexla-3d writes besides its table (--svg-spectrum, the
// pictures of --svg-wavefunction, the folder of --save-states), all opened
// before any work and none emptied until all are open: a path that cannot be
// written ends the run at once, and every earlier result stays as it was.
// The folder of --save-states is created and its index opened
// (prepare_states_folder of save_states.h).
//
// Before opening, two outputs that are one file (the index of --save-states
// among them), and an output that is the standard output or the error stream,
// are refused (common/file_identity.h).
// The picture of a level the run does not find is not written (its file is
// removed if the open created it, else left as it was); the run refuses it
// once the table and the other pictures are out.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/output_file.h"
#include "lanczos/solver.h"
#include "rovib/basis.h"
#include "wexla-3d/options.h"
#include "wexla-3d/table.h"

namespace wexla::app3d {

class Outputs {
public:
  // Checks the paths and opens every file; io_error (status 2) on the first
  // that cannot be used.
  explicit Outputs(const Options& options);

  // Writes the pictures (the spectrum, and the wavefunction of every level
  // asked for that `table` holds: spectrum.levels[n - 1], table.rows[n - 1])
  // and the saved states.
  void write(const rovib::Basis& basis, const lanczos::Spectrum& spectrum, const Table& table);
  // The spectrum alone: the run of a molecule without exchange symmetry,
  // which has neither wavefunction pictures nor saved states.
  void write_spectrum(const Table& table);

  // Ends the run (io_error("command line", ...), status 2) when a picture
  // asked for names a level beyond those in `table`.
  void refuse_missing_levels(const Table& table) const;

private:
  std::unique_ptr<OutputFile> spectrum_;
  std::vector<std::pair<int, std::unique_ptr<OutputFile>>> wavefunctions_;  // level number, file
  std::string states_;                                                      // --save-states, or empty
};

}  // namespace wexla::app3d
