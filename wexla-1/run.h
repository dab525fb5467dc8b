#pragma once
// The run of wexla-1: grids, potential, start vector and 10000 Lanczos steps.
#include <span>
#include <string>
#include <string_view>

#include "coefficients/writer.h"
#include "common/output_file.h"
#include "wexla-1/compact_hamiltonian.h"
#include "wexla-1/work_area.h"

namespace wexla {

// The program's files in the working folder.
struct RunFiles {
  std::string log = "wexla-1.out";  // every line of the run
  std::string coefficients = "ck.dat";
  std::string check = "check.dat";  // created if missing, never written
};

// Which loops run the recursion: the compact fast path, or the plain loops on the
// grid vectors (the reference, same bytes, several times slower).
enum class Propagation { fast, plain };

// Opens the log and the coefficient file and touches the check file, then
// replaces the log and the coefficient file: a file that cannot be opened
// leaves all three as they were, and a log and a coefficient file that are one
// file (a link, or one name spelled twice) are refused. Completes bdata; writes the header line
// " r1e,r2e=  0.0 0.0"; builds the q1 grid (wexla1) and the q3 grid (wexla2) from 200 primitive points on
// [-1, 1] with the other coordinate at 0.0 and the mass 1822.887427; tabulates
// the capped potential; draws the start vector; runs 10000 Lanczos steps, each
// writing its log line and its record; closes both files with every write
// checked and moves them into place together (a run that ends early or by a
// signal leaves the earlier files as they were).
// Ends through Fatal: io_error naming the file when a file cannot be opened or
// written (a full disk included); stop, after closing both files, when a
// residual has norm 0.0, naming the step (the records before it and its own are
// valid). Uses the program's static storage (phi, the grids, ran2, bdata):
// once per process. About 1.3 MB of static data, no allocation in the steps.
void run_wexla1(const RunFiles& files = {}, Propagation propagation = Propagation::fast);

// The end of the run: 10000 Lanczos steps (jmax = 0) from area.phi0 and the
// previous vector `previous` (zero at start), each writing its log line and its
// record; then `log` and `ck` are closed with every byte checked and moved into
// place together (commit_together of common/output_file.h). A residual of
// norm 0.0 ends the recursion at that step; once both files are closed the run
// stops with " residual of Lanczos step k has norm 0.0 ...", naming the step and
// the coefficient file `ck_name`.
void propagate(std::span<const double, kMatrixSize> t1, std::span<const double, kMatrixSize> t2,
               Propagation propagation, WorkArea& area, GridVector& previous, OutputFile& log, CoefficientWriter& ck,
               std::string_view ck_name);

}  // namespace wexla
