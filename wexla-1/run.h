#pragma once
// The run of wexla-1: grids, potential, start vector and 10000 Lanczos steps.
#include <string>

namespace wexla {

// The program's files in the working folder.
struct RunFiles {
  std::string log = "wexla-1.out";   // every line of the run
  std::string coefficients = "ck.dat";
  std::string check = "check.dat";   // created if missing, never written
};

// Which loops run the recursion: the compact fast path, or the plain loops on the
// grid vectors (the reference, same bytes, several times slower).
enum class Propagation { fast, plain };

// Opens the log and the coefficient file (both replaced) and touches the check
// file; completes bdata; writes the header line " r1e,r2e=  0.0 0.0"; builds the
// q1 grid (wexla1) and the q3 grid (wexla2) from 200 primitive points on
// [-1, 1] with the other coordinate at 0.0 and the mass 1822.887427; tabulates
// the capped potential; draws the start vector; runs 10000 Lanczos steps, each
// writing its log line and its record; closes both files with every write
// checked.
// Ends through Fatal: io_error naming the file when a file cannot be opened or
// written (a full disk included); stop, after closing both files, when a
// residual has norm 0.0, naming the step (the records before it and its own are
// valid). Uses the program's static storage (phi, the grids, ran2, bdata):
// once per process. About 1.3 MB of static data, no allocation in the steps.
void run_wexla1(const RunFiles& files = {}, Propagation propagation = Propagation::fast);

}  // namespace wexla
