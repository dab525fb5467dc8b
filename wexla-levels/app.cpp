#include "wexla-levels/app.h"

#include <optional>
#include <string>
#include <vector>

#include "common/fatal.h"
#include "common/file_identity.h"
#include "common/format.h"
#include "common/output_file.h"
#include "output/format_string.h"
#include "report/reader.h"
#include "tridiagonal/sturm.h"
#include "wexla-levels/convergence.h"
#include "wexla-levels/convergence_svg.h"
#include "wexla-levels/cross_check.h"
#include "wexla-levels/export.h"
#include "wexla-levels/level_table.h"
#include "wexla-levels/read_matrix.h"
#include "wexla-levels/stick_svg.h"
#include "wexla-levels/table_text.h"

namespace wexla {

using output::format;

namespace {

// The pictures asked for, as the command line names them.
std::vector<NamedOutput> pictures(const Options& o) {
  std::vector<NamedOutput> named;
  if (!o.svg_spectrum.empty()) named.push_back({"--svg-spectrum", o.svg_spectrum});
  if (!o.svg_convergence.empty()) named.push_back({"--svg-convergence", o.svg_convergence});
  return named;
}

// Two pictures that are one file, a picture on a standard stream, and a
// picture over an input, judged by the files (common/file_identity.h).
void refuse_colliding_outputs(const Options& o) {
  const std::vector<NamedOutput> named = pictures(o);
  refuse_shared_outputs(named);
  for (const NamedOutput& picture : named) {
    const FileIdentity id = FileIdentity::of_path(picture.path);
    for (const std::string* input : {&o.report, &o.coefficients}) {
      if (id.collides_with(FileIdentity::of_path(*input))) {
        io_error(picture.path, "is an input of this run; a picture is never written over " + *input);
      }
    }
  }
}

// A table without a level is not a result: why, on `messages`.
bool report_no_level(const LevelTable& table, LineSink& messages) {
  if (!table.levels.empty()) return false;
  const std::size_t values = table.unconverged.size();
  const std::string below = "below " + short_fixed(table.thresholds.emax, 1) + " cm-1";
  messages.line(values == 0
                    ? "wexla-levels: no value of the report lies " + below + ": the table is empty (raise --emax)"
                    : format("wexla-levels: no converged level %s: the table is empty; the %zu value%s there "
                             "%s not converged (more Lanczos steps in wexla-1, or a larger --bound-max)",
                             below.c_str(), values, values == 1 ? "" : "s", values == 1 ? "is" : "are"));
  return true;
}

}  // namespace

int run_levels(const Options& o, LineSink& out, LineSink& messages) {
  if (answer_standard_options(o, "wexla-levels", help_text, out)) return 0;
  refuse_colliding_outputs(o);

  const Report report = read_report(o.report);
  const LanczosMatrix matrix = read_lanczos_matrix(o.coefficients, report.kl);
  const SturmMatrix sturm(matrix);
  check_same_run(report, sturm, o.emax, o.coefficients);

  const double norm = matrix.norm() * kAutocm;
  Thresholds t = default_thresholds(norm);
  t.emax = o.emax;
  if (o.bound_max) t.bound_max = *o.bound_max;
  if (o.merge_tol) t.merge_tol = *o.merge_tol;
  if (o.a1_min) t.a1_min = *o.a1_min;
  if (o.b2_max) t.b2_max = *o.b2_max;
  if (o.pair_gap) t.pair_gap = *o.pair_gap;
  if (t.b2_max > t.a1_min) io_error("command line", "--b2-max must not exceed the A1 threshold (see --help)");

  LevelTable table = build_level_table(report, matrix.beta.back(), norm, t);
  table.report_name = o.report;
  table.coefficient_name = o.coefficients;

  // The convergence diagram resolves every eigenvalue below emax at every step
  // count: bounded, so that a limit above the spectrum is refused at once
  // instead of running for hours.
  std::vector<int> ks;
  if (!o.svg_convergence.empty()) {
    ks = sample_step_counts(report.kl, o.samples);
    const double work = diagram_work(sturm, ks, t.emax / kAutocm);
    if (work > kMostDiagramWork) {
      io_error("command line", format("--svg-convergence: below %g cm-1 the diagram would resolve %.3g eigenvalue "
                                      "steps over %zu step counts, more than %.0e (minutes of work); lower --emax "
                                      "or --samples (see --help)",
                                      t.emax, work, ks.size(), kMostDiagramWork));
    }
  }
  // Both pictures are opened and checked before either is replaced: a picture
  // that cannot be written leaves the earlier ones as they were. Both are moved
  // into place together once written: a run that ends early or by a signal
  // replaces neither.
  std::optional<OutputFile> spectrum;
  std::optional<OutputFile> convergence;
  if (!o.svg_spectrum.empty()) spectrum.emplace(o.svg_spectrum, OutputFile::Mode::text, OutputFile::Start::keep);
  if (!o.svg_convergence.empty()) {
    convergence.emplace(o.svg_convergence, OutputFile::Mode::text, OutputFile::Start::keep);
  }
  std::vector<OutputFile*> written;
  if (spectrum) {
    spectrum->replace();
    write_spectrum_svg(table, *spectrum);
    written.push_back(&*spectrum);
  }
  if (convergence) {
    const auto samples = convergence_diagram(sturm, ks, t.emax / kAutocm, t.merge_tol / kAutocm);
    convergence->replace();
    write_convergence_svg(samples, table, *convergence);
    written.push_back(&*convergence);
  }
  commit_together(written);
  switch (o.format) {
    case Options::Format::csv: write_csv(table, o.all, out); break;
    case Options::Format::json: write_json(table, o.all, out); break;
    case Options::Format::table: write_table(table, o.all, out); break;
  }
  return report_no_level(table, messages) ? kIncompleteStatus : 0;
}

}  // namespace wexla
