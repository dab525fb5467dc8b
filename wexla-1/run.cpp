#include "wexla-1/run.h"

#include <cstdint>
#include <string>

#include "coefficients/writer.h"
#include "common/fatal.h"
#include "common/file_identity.h"
#include "common/format.h"
#include "common/output_file.h"
#include "dvr/podvr.h"
#include "potential/bdata.h"
#include "potential/poth2o.h"
#include "wexla-1/lanczos.h"
#include "wexla-1/potential_grid.h"
#include "wexla-1/start_vector.h"
#include "wexla-1/step_output.h"
#include "wexla-1/work_area.h"

namespace wexla {
namespace {

// Run parameters.
constexpr int npd = 200;
constexpr double range_lo = -1.0;
constexpr double range_hi = 1.0;
constexpr double r1e = 0.0;
constexpr double r2e = 0.0;
constexpr double xmass1 = 1822.887427;
constexpr double xmass2 = 1822.887427;
constexpr int jmax = 0;
constexpr std::int32_t nstep = 10000;

// The grids of q1 (xrad1, trad1, ...) and q3 (xrad2, trad2, ...) and the previous
// Lanczos vector: static, zero at start.
OptimizedGrid grid1;
OptimizedGrid grid2;
GridVector phi0a;

}  // namespace

void run_wexla1(const RunFiles& files, Propagation propagation) {
  // Every output is opened and checked before any is emptied: a run that
  // cannot start leaves the results of the earlier run as they were.
  OutputFile log(files.log, OutputFile::Mode::text, OutputFile::Start::keep);
  CoefficientWriter ck(files.coefficients, OutputFile::Start::keep);
  touch_file(files.check);  // never written
  if (FileIdentity::of_path(files.log).collides_with(FileIdentity::of_path(files.coefficients))) {
    io_error(files.coefficients,
             "is the same file as the log " + files.log + "; the records and the log lines would overwrite each other");
  }
  log.replace();
  ck.replace();
  complete_bdata();

  log.line(FreeLine().text("r1e,r2e= ").num(r1e).num(r2e).str());
  wexla1(npd, range_lo, range_hi, r2e, grid1, xmass1, log);
  wexla2(npd, range_lo, range_hi, r1e, grid2, xmass2, log);

  potential_grid(grid1.xdvr, grid2.xdvr, v, phi, log);
  start_vector(phi, log);

  propagate(grid1.tdvr, grid2.tdvr, propagation, phi, phi0a, log, ck, files.coefficients);
}

void propagate(std::span<const double, kMatrixSize> t1, std::span<const double, kMatrixSize> t2,
               Propagation propagation, WorkArea& area, GridVector& previous, OutputFile& log, CoefficientWriter& ck,
               std::string_view ck_name) {
  StepOutput out(log, ck);
  const LanczosEnd end = propagation == Propagation::fast ? lanczos(t1, t2, jmax, nstep, area, previous, out)
                                                          : lanczos_plain(t1, t2, jmax, nstep, area, previous, out);
  // The log and the records describe one run: both are moved into place, or
  // neither.
  OutputFile* const outputs[] = {&log, &ck.file()};
  commit_together(outputs);
  if (end.invariant) {
    const std::string k = std::to_string(end.steps);
    stop(" residual of Lanczos step " + k + " has norm 0.0 (invariant subspace reached), cannot normalise; " +
         std::string(ck_name) + " holds the records of steps 1 to " + k);
  }
}

}  // namespace wexla
