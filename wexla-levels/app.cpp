#include "wexla-levels/app.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "common/fatal.h"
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

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec)) return true;
  return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec) && !ec;
}

void refuse_overwrite(const std::string& picture, const Options& o) {
  for (const std::string* input : {&o.report, &o.coefficients}) {
    if (same_file(picture, *input)) {
      io_error(picture, "is an input of this run; a picture is never written over " + *input);
    }
  }
}

}  // namespace

int run_levels(const Options& o, LineSink& out) {
  if (answer_standard_options(o, "wexla-levels", help_text, out)) return 0;
  if (!o.svg_spectrum.empty()) refuse_overwrite(o.svg_spectrum, o);
  if (!o.svg_convergence.empty()) refuse_overwrite(o.svg_convergence, o);
  if (!o.svg_spectrum.empty() && !o.svg_convergence.empty() && same_file(o.svg_spectrum, o.svg_convergence)) {
    io_error(o.svg_spectrum, "named for both pictures");
  }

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
  // that cannot be written leaves the earlier ones as they were.
  std::optional<OutputFile> spectrum;
  std::optional<OutputFile> convergence;
  if (!o.svg_spectrum.empty()) spectrum.emplace(o.svg_spectrum, OutputFile::Mode::text, OutputFile::Start::keep);
  if (!o.svg_convergence.empty()) {
    convergence.emplace(o.svg_convergence, OutputFile::Mode::text, OutputFile::Start::keep);
  }
  if (spectrum) {
    spectrum->replace();
    write_spectrum_svg(table, *spectrum);
    spectrum->close();
  }
  if (convergence) {
    const auto samples = convergence_diagram(sturm, ks, t.emax / kAutocm, t.merge_tol / kAutocm);
    convergence->replace();
    write_convergence_svg(samples, table, *convergence);
    convergence->close();
  }
  switch (o.format) {
    case Options::Format::csv: write_csv(table, o.all, out); break;
    case Options::Format::json: write_json(table, o.all, out); break;
    case Options::Format::table: write_table(table, o.all, out); break;
  }
  return 0;
}

}  // namespace wexla
