/*
 * Turns the transitions of a solved run into the line-list files. The constructor only collects
 * the requested paths, open() creates the file objects before the work, and write() fills them
 * after the solve. write() builds one id per level and one sorted order of the lines, and every
 * output takes its ids and order from these, so the files agree with each other. An output that
 * was not asked for stays a null pointer, which write() skips; open() must therefore come before
 * write().
 */
#include "wexla-3d/line_outputs.h"

#include <algorithm>
#include <numeric>

#include "output/absorption_svg.h"
#include "output/format_string.h"
#include "output/states_file.h"
#include "output/transitions_csv.h"
#include "output/transitions_file.h"
#include "wexla-3d/outputs.h"

namespace wexla::app3d {

namespace {

// Start::keep leaves an existing file's content alone until write() calls replace(), so a run that
// ends early does not cost the user the previous result.
std::unique_ptr<OutputFile> open_kept(const std::string& path) {
  return std::make_unique<OutputFile>(path, OutputFile::Mode::text, OutputFile::Start::keep);
}

// Commas appear as soon as one quantum number has two digits, because the digits alone would be
// ambiguous: 0, 10, 0 gives (0,10,0), while 0, 1, 0 gives (010).
std::string parent_text(const assignment::Label& l) {
  const bool wide = l.v1 > 9 || l.v2 > 9 || l.v3 > 9;
  return wide ? output::format("(%d,%d,%d)", l.v1, l.v2, l.v3) : output::format("(%d%d%d)", l.v1, l.v2, l.v3);
}

// The fields are filled by position, so their order here must follow the declaration of
// output::CsvLevel.
output::CsvLevel csv_level(const problem::LevelRow& r, std::int64_t id) {
  return {id,         r.key.j, r.key.parity, r.symmetry,        r.spin, r.label.v1, r.label.v2,
          r.label.v3, r.ka,    r.kc,         r.above_lowest_cm1};
}

}  // namespace

std::string band_text(const assignment::Label& upper, const assignment::Label& lower) {
  return parent_text(upper) + "-" + parent_text(lower);
}

// Keeps a reference to the options, which must outlive this object. beside_ is set only when a
// transitions file is asked for without a states file; its name is listed in named_ too, so a
// clash with another output can be found.
LineOutputs::LineOutputs(const Options& o) : options_(o) {
  const LineOptions& l = o.lines;
  if (!l.transitions.empty()) named_.push_back({"--transitions", l.transitions});
  if (!l.transitions_csv.empty()) named_.push_back({"--transitions-csv", l.transitions_csv});
  if (!l.svg_absorption.empty()) named_.push_back({"--svg-absorption", l.svg_absorption});
  if (!l.transitions.empty() && o.states_file.empty()) {
    beside_ = transitions_states_file(l.transitions);
    named_.push_back({"the states file beside --transitions", beside_});
  }
}

void LineOutputs::open() {
  const LineOptions& l = options_.lines;
  if (!l.transitions.empty()) transitions_ = open_kept(l.transitions);
  if (!l.transitions_csv.empty()) csv_ = open_kept(l.transitions_csv);
  if (!l.svg_absorption.empty()) svg_ = open_kept(l.svg_absorption);
  if (!beside_.empty()) states_ = open_kept(beside_);
}

// The run must have transitions, since they are dereferenced unchecked. The pointers added to
// files stay owned by this object, which has to live until the caller has moved the files into
// place.
void LineOutputs::write(const problem::Run& run, std::vector<OutputFile*>& files) {
  const problem::Table& table = run.table();
  const problem::Transitions& t = *run.transitions();
  const std::vector<output::StateLevel> states = state_levels(table);
  const std::vector<std::int64_t> ids = output::state_ids(states);
  // The lines in the files' order.
  std::vector<output::TransitionRecord> records;
  records.reserve(t.lines.size());
  for (const problem::TransitionRow& line : t.lines) {
    // upper and lower are row indices of the table. The same index picks the id here and the row
    // below, so the states must stay in the order of table.rows.
    records.push_back({ids[static_cast<std::size_t>(line.upper)], ids[static_cast<std::size_t>(line.lower)],
                       line.einstein_a, line.wavenumber});
  }
  // A permutation is sorted instead of the records, so records[i] and t.lines[i] keep describing
  // the same line.
  std::vector<std::size_t> order(records.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return output::transition_before(records[a], records[b]); });

  if (states_) {
    states_->replace();
    output::write_states(states, *states_);
    files.push_back(states_.get());
  }
  if (transitions_) {
    transitions_->replace();
    for (const std::size_t i : order) transitions_->line(output::transition_line(records[i]));
    files.push_back(transitions_.get());
  }
  if (csv_) {
    csv_->replace();
    csv_->line(output::kTransitionsCsvHeader);
    for (const std::size_t i : order) {
      const problem::TransitionRow& line = t.lines[i];
      const problem::LevelRow& up = table.rows[static_cast<std::size_t>(line.upper)];
      const problem::LevelRow& lo = table.rows[static_cast<std::size_t>(line.lower)];
      csv_->line(output::transition_csv_row({csv_level(up, records[i].upper), csv_level(lo, records[i].lower),
                                             line.wavenumber, line.strength, line.einstein_a, line.intensity}));
    }
    files.push_back(csv_.get());
  }
  if (svg_) {
    std::vector<output::AbsorptionLine> lines;
    for (const std::size_t i : order) {
      const problem::TransitionRow& line = t.lines[i];
      const problem::LevelRow& up = table.rows[static_cast<std::size_t>(line.upper)];
      const problem::LevelRow& lo = table.rows[static_cast<std::size_t>(line.lower)];
      // A line without an intensity is drawn with 0 instead of being dropped, so the count in the
      // subtitle covers every line.
      const double intensity = line.intensity.value_or(0.0);
      lines.push_back(
          {line.wavenumber, intensity, band_text(up.label, lo.label),
           output::format("%s %s <- %s: %.6f cm-1, %.4e cm/molecule, A %.4e s-1", band_text(up.label, lo.label).c_str(),
                          problem::rotational_label_text(up).c_str(), problem::rotational_label_text(lo).c_str(),
                          line.wavenumber, intensity, line.einstein_a)});
    }
    // The temperature is dereferenced unchecked: this relies on --svg-absorption having been
    // refused without --temperature.
    const std::string title = "absorption of " + rovib::common_name(table.molecule()) + " at " +
                              output::format("%g", *options_.lines.temperature) + " K";
    const std::string subtitle =
        output::format("%zu lines; Q(T) = %.6g from the run's levels; intensity in cm/molecule of the isotopologue",
                       lines.size(), t.partition ? t.partition->q : 0.0);
    svg_->replace();
    output::write_absorption_svg(lines, title, subtitle, *svg_);
    files.push_back(svg_.get());
  }
}

}  // namespace wexla::app3d
