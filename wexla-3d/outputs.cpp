/*
 * Opens, fills and commits the output files a run was asked for. The constructor lists every
 * requested path with its option and has the list checked for clashes before it opens anything.
 * Once a run has its table, write() renders into those files in two groups, pictures first and
 * rotational files second, each ending in one commit_together call. deliver() serves the states
 * folder separately, and refuse_missing_levels() compares the requested level numbers with the
 * levels found. The free functions at the end turn the molecule and the table into the legend and
 * levels of the ladder picture.
 */
#include "wexla-3d/outputs.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "common/fatal.h"
#include "common/file_identity.h"
#include "common/format.h"
#include "output/format_string.h"
#include "output/ladder_svg.h"
#include "output/partition_file.h"
#include "output/states_file.h"
#include "wexla-3d/save_states.h"
#include "wexla-3d/stick_svg.h"
#include "wexla-3d/svg_wavefunction.h"

namespace wexla::app3d {
namespace {

std::unique_ptr<OutputFile> open_kept(const std::string& path) {
  return std::make_unique<OutputFile>(path, OutputFile::Mode::text, OutputFile::Start::keep);
}

}  // namespace

Outputs::Outputs(const Options& o, problem::Problem& problem) {
  std::vector<NamedOutput> named;
  if (!o.svg_spectrum.empty()) named.push_back({"--svg-spectrum", o.svg_spectrum});
  for (const WavefunctionPicture& p : o.svg_wavefunctions) {
    named.push_back({"--svg-wavefunction " + std::to_string(p.level), p.file});
  }
  if (!o.states_file.empty()) named.push_back({"--states", o.states_file});
  if (!o.svg_ladders.empty()) named.push_back({"--svg-ladders", o.svg_ladders});
  if (!o.partition_file.empty()) named.push_back({"--partition-file", o.partition_file});
  if (o.lines.any_output()) {
    lines_ = std::make_unique<LineOutputs>(o);
    named.insert(named.end(), lines_->named().begin(), lines_->named().end());
  }
  // Filled before the states folder is built, because that constructor takes these paths; the
  // folder's own paths are therefore not among them.
  for (const NamedOutput& n : named) other_paths_.push_back(n.path);
  if (!o.save_states.empty()) {
    states_folder_ = std::make_unique<StatesFolder>(o.save_states, problem, other_paths_);
    for (const std::string& path : states_folder_->paths()) named.push_back({"--save-states", path});
  }
  // Needs the complete list, and comes before any open_kept(), prepare() or open() call below, so
  // a refusal happens before those touch an output.
  refuse_shared_outputs(named);
  if (!o.svg_spectrum.empty()) spectrum_ = open_kept(o.svg_spectrum);
  for (const WavefunctionPicture& p : o.svg_wavefunctions) wavefunctions_.emplace_back(p.level, open_kept(p.file));
  if (states_folder_) states_folder_->prepare();
  if (!o.states_file.empty()) states_ = open_kept(o.states_file);
  if (!o.svg_ladders.empty()) ladders_ = open_kept(o.svg_ladders);
  if (!o.partition_file.empty()) partition_ = open_kept(o.partition_file);
  if (lines_) lines_->open();
}

void Outputs::write(problem::Run& run) {
  const problem::Table& table = run.table();
  // The pictures of one run, moved into place together.
  std::vector<OutputFile*> pictures;
  if (spectrum_) {
    spectrum_->replace();
    write_spectrum_svg(table, *spectrum_);
    pictures.push_back(spectrum_.get());
  }
  // Declared outside the loop so that its storage is reused from one picture to the next.
  std::vector<double> full;
  for (auto& [n, file] : wavefunctions_) {
    // Level numbers count from 1 and rows from 0. With 5 rows, level 5 gives index 4 and is drawn;
    // level 6 gives index 5 and its file is abandoned, never joining the list, while the other
    // pictures still go ahead.
    const auto at = static_cast<std::size_t>(n - 1);
    if (at >= table.rows.size()) {
      file->abandon();
      continue;
    }
    const problem::LevelRow& row = table.rows[at];
    full.resize(run.problem().product_grid().size());
    // The same index picks the table row and the spectrum level, so both must stay in the same
    // order.
    run.problem().to_full_grid(row.block, run.spectrum().levels[at].vector, full);
    file->replace();
    write_wavefunction_svg(run.problem().half_basis(), row, full, *file);
    pictures.push_back(file.get());
  }
  commit_together(pictures);
  // The states file and the ladders of a rotational run, together.
  std::vector<OutputFile*> rotational;
  if (states_) {
    states_->replace();
    output::write_states(state_levels(table), *states_);
    rotational.push_back(states_.get());
  }
  if (lines_) lines_->write(run, rotational);
  if (ladders_) {
    ladders_->replace();
    output::write_ladder_svg(
        ladder_levels(table),
        "rotational ladders of " + rovib::common_name(table.molecule()) + ", J = " + problem::j_list_text(table.js()),
        ladder_legend(table.molecule()), *ladders_);
    rotational.push_back(ladders_.get());
  }
  if (partition_) {
    partition_->replace();
    std::vector<output::PartitionValue> values;
    for (const linelist::PartitionSum& q : table.partition) values.push_back({q.temperature, q.q, q.converged()});
    output::write_partition_file(values, *partition_);
    rotational.push_back(partition_.get());
  }
  // A separate group from the pictures: those are already committed when the first rotational file
  // is rendered, so an exception in this part does not hold them back.
  commit_together(rotational);
}

Outputs::~Outputs() = default;

void Outputs::deliver(problem::Run& run) {
  if (states_folder_) run.deliver_to(*states_folder_);
}

// Gathers all the missing numbers first, so one error names them together: with 5 rows, requests
// for 4, 6 and 9 report "6, 9". Returns quietly if none is missing.
void Outputs::refuse_missing_levels(const problem::Table& table) const {
  std::string missing;
  for (const auto& [n, file] : wavefunctions_) {
    if (static_cast<std::size_t>(n) > table.rows.size()) missing += (missing.empty() ? "" : ", ") + std::to_string(n);
  }
  if (missing.empty()) return;
  const std::size_t found = table.rows.size();
  io_error("command line", "--svg-wavefunction " + missing + ": the run found " + std::to_string(found) +
                               (found == 1 ? " level" : " levels") + " up to " + short_fixed(table.limit_cm1, 1) +
                               " cm-1 above the lowest (raise --limit for higher ones)");
}

namespace {

// The class of a level whose spin isomer is not known: its C2v(M) symmetry's
// character under the exchange (A1, A2 even; B1, B2 odd).
const char* kEvenClass = "even under the exchange";
const char* kOddClass = "odd under the exchange";
// Only the first letter counts; a symmetry that does not start with A, even an empty one, is
// classed as odd.
const char* exchange_class(std::string_view symmetry) { return symmetry.starts_with('A') ? kEvenClass : kOddClass; }

}  // namespace

output::LadderLegend ladder_legend(const rovib::Isotopologue& molecule) {
  const rovib::SpinStatistics s = rovib::spin_statistics(molecule);
  const auto weighs = [](int weight) { return " (nuclear spin weight " + std::to_string(weight) + ")"; };
  if (s.kind == rovib::SpinStatistics::Kind::exchange) {
    // Para takes the weight of the opposite exchange sign to ortho, hence the negation.
    const int ortho = s.weight(s.ortho_exchange()), para = s.weight(-s.ortho_exchange());
    return {{{"ortho", "ortho" + weighs(ortho)}, {"para", "para" + weighs(para)}}, "neither ortho nor para"};
  }
  if (s.exchange_symmetry) {
    const std::string unknown = " (nuclear spin weight not known)";
    // ladder_levels() gives levels these same two constants through exchange_class(), so legend
    // and levels must keep sharing them.
    return {{{kEvenClass, kEvenClass + unknown}, {kOddClass, kOddClass + unknown}}, "neither even nor odd"};
  }
  return {{},
          "no ortho or para: no exchange symmetry, " +
              (s.known() ? "nuclear spin weight " + std::to_string(s.even) + " for every level"
                         : std::string("nuclear spin weights not known"))};
}

std::vector<output::LadderLevel> ladder_levels(const problem::Table& t) {
  // The symmetry letter decides the class only if the molecule has an exchange symmetry but its
  // spin statistics are not known; otherwise the row's own spin text is used.
  const bool by_exchange = t.exchange_symmetry() && !rovib::spin_statistics(t.molecule()).known();
  std::vector<output::LadderLevel> out;
  for (const problem::LevelRow& r : t.rows) {
    const assignment::Label& p = r.label;
    out.push_back({r.key.j, r.ka, r.kc, r.above_lowest_cm1, output::format("%d %d %d", p.v1, p.v2, p.v3),
                   by_exchange ? exchange_class(r.symmetry) : r.spin, p.uncertain()});
  }
  return out;
}

}  // namespace wexla::app3d
