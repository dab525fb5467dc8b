// wexla-1: potential-optimized grids for the two stretches of water and 10000
// Lanczos steps on their product grid; writes "wexla-1.out", "ck.dat" and
// "check.dat" in the working folder. No input; the only arguments are --help
// and --version.
#include <span>

#include "common/command_line.h"
#include "common/fatal.h"
#include "wexla-1/run.h"

namespace {
#ifdef WEXLA1_PLAIN_LOOPS
constexpr auto kPropagation = wexla::Propagation::plain;
#else
constexpr auto kPropagation = wexla::Propagation::fast;
#endif

constexpr const char* kHelp = R"(Usage: wexla-1 [--help | --version]

Builds a potential-optimized grid of 70 points for each stretching normal
coordinate of water (q1 symmetric, q3 antisymmetric) on the built-in surface,
and runs 10000 steps of the Lanczos recursion on the 70 x 70 product grid.
Reads nothing. Writes, in the working folder (replacing earlier files):
  wexla-1.out   the log: the grids, the potential minimum, one line per step
  ck.dat        one binary record per step (alpha, beta, sk) for wexla-2
  check.dat     created empty if missing, never written
Exit status: 0 normal end; 1 a STOP of the numerical routines; 2 a file that
cannot be opened or written (the message names it) or a bad command line.
)";
}  // namespace

int main(int argc, char** argv) {
  return wexla::run_program("wexla-1", [&] {
    if (wexla::answer_command_line("wexla-1", std::span<const char* const>(argv + 1, argv + argc), kHelp)) return 0;
    wexla::run_wexla1({}, kPropagation);
    return 0;
  });
}
