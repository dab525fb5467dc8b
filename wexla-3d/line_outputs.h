#pragma once
// The files of the line list a run of wexla-3d writes (line_options.h): the
// transitions file, its CSV, the absorption picture, and the states file
// beside the transitions file when --states is not given. Opened before any
// work (kept as they are until written), written from the run's transitions
// (problem/transitions.h) and the table, and moved into place with the states
// file and the ladders (outputs.h), so that the ids of the transitions always
// name the levels of the states file beside them.
//
// The lines, in every file, are sorted by wavenumber, then the upper id, then
// the lower id (output/transitions_file.h); the ids those of the states file
// of the table's levels (output::state_ids of state_levels, outputs.h). The
// picture: every line with an intensity, its band "(v1v2v3)-(v1v2v3)" (upper,
// then lower parent; commas between the quanta when one has two digits), a
// tooltip with J_KaKc of both levels, the wavenumber, the intensity and A;
// titled with the molecule and the temperature, its second line Q(T) and the
// count of lines.
#include <memory>
#include <string>
#include <vector>

#include "common/file_identity.h"
#include "common/output_file.h"
#include "problem/run.h"
#include "wexla-3d/options.h"

namespace wexla::app3d {

class LineOutputs {
public:
  explicit LineOutputs(const Options& options);

  // The outputs by option, for the check that no two are one file.
  const std::vector<NamedOutput>& named() const { return named_; }
  // Opens every file (io_error on the first that cannot be used).
  void open();
  // Writes them from the solved run; `files` gets those to move into place
  // together with the states file and the ladders.
  void write(const problem::Run& run, std::vector<OutputFile*>& files);

private:
  const Options& options_;
  std::string beside_;  // the states file beside --transitions, or empty
  std::vector<NamedOutput> named_;
  std::unique_ptr<OutputFile> transitions_, csv_, svg_, states_;
};

// "(010)-(000)", "(0,10,0)-(000)".
std::string band_text(const assignment::Label& upper, const assignment::Label& lower);

}  // namespace wexla::app3d
