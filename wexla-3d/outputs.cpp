/*
 * Claims the output paths at construction and fills them once the results exist. The constructor
 * gathers the paths under their option names, refuses clashes, then opens the files and prepares
 * the states folder. Later write() or write_spectrum() empties, fills and closes each file in
 * turn, and refuse_missing_levels() compares the same picture list with the table.
 */
#include "wexla-3d/outputs.h"

#include <string>

#include "common/fatal.h"
#include "common/file_identity.h"
#include "common/format.h"
#include "wexla-3d/save_states.h"
#include "wexla-3d/stick_svg.h"
#include "wexla-3d/svg_wavefunction.h"

namespace wexla::app3d {
namespace {

// Existing content survives the open; it goes only when replace() is called, right before the new
// content is written.
std::unique_ptr<OutputFile> open_kept(const std::string& path) {
  return std::make_unique<OutputFile>(path, OutputFile::Mode::text, OutputFile::Start::keep);
}

}  // namespace

Outputs::Outputs(const Options& o) : states_(o.save_states) {
  std::vector<NamedOutput> named;
  if (!o.svg_spectrum.empty()) named.push_back({"--svg-spectrum", o.svg_spectrum});
  for (const WavefunctionPicture& p : o.svg_wavefunctions) {
    named.push_back({"--svg-wavefunction " + std::to_string(p.level), p.file});
  }
  if (!states_.empty()) named.push_back({"--save-states", states_ + "/index.json"});
  // Has to come before the first open, so that a refused command line has neither created nor
  // touched a file.
  refuse_shared_outputs(named);
  if (!o.svg_spectrum.empty()) spectrum_ = open_kept(o.svg_spectrum);
  for (const WavefunctionPicture& p : o.svg_wavefunctions) wavefunctions_.emplace_back(p.level, open_kept(p.file));
  if (!states_.empty()) prepare_states_folder(states_);
}

void Outputs::write_spectrum(const Table& table) {
  if (spectrum_) {
    spectrum_->replace();
    write_spectrum_svg(table, *spectrum_);
    spectrum_->close();
  }
}

void Outputs::write(const rovib::Basis& basis, const lanczos::Spectrum& spectrum, const Table& table) {
  write_spectrum(table);
  std::vector<double> full;
  for (auto& [n, file] : wavefunctions_) {
    // Level numbers count from 1 and rows from 0: level 3 reads rows[2], and with 2 rows it is
    // abandoned.
    const auto at = static_cast<std::size_t>(n - 1);
    if (at >= table.rows.size()) {
      file->abandon();
      continue;
    }
    const lanczos::Level& level = spectrum.levels[at];
    full.resize(static_cast<std::size_t>(basis.full_dim()));
    // The solver's vector covers only its own symmetry block; unpack spreads it over the full
    // grid, using the block recorded in the row. The buffer is shared by the pictures, so it must
    // be refilled for each.
    basis.unpack(table.rows[at].block, level.vector, full);
    file->replace();
    write_wavefunction_svg(basis, table.rows[at], full, *file);
    file->close();
  }
  if (!states_.empty()) save_states(states_, basis, table, spectrum.levels);
}

void Outputs::refuse_missing_levels(const Table& table) const {
  std::string missing;
  for (const auto& [n, file] : wavefunctions_) {
    // Collects every missing number before refusing: with 40 rows, requests for 7, 41 and 45 are
    // reported together as "41, 45".
    if (static_cast<std::size_t>(n) > table.rows.size()) missing += (missing.empty() ? "" : ", ") + std::to_string(n);
  }
  if (missing.empty()) return;
  const std::size_t found = table.rows.size();
  io_error("command line", "--svg-wavefunction " + missing + ": the run found " + std::to_string(found) +
                               (found == 1 ? " level" : " levels") + " up to " + short_fixed(table.limit_cm1, 1) +
                               " cm-1 above the lowest (raise --limit for higher ones)");
}

}  // namespace wexla::app3d
