// wexla-2: the vibrational levels from the Lanczos coefficients of "ck.dat".
// Reads kl on standard input; the only arguments are --help and --version.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <span>

#include "common/command_line.h"
#include "common/fatal.h"
#include "output/status_line.h"
#include "wexla-2/progress.h"
#include "wexla-2/read_kl.h"
#include "wexla-2/run.h"

namespace {

// The fixed storage of the run: static, zero at start, about 5 MB.
wexla::SpectrumArrays arrays;

constexpr const char* kHelp = R"(Usage: wexla-2 [--help | --version]

Asks for kl, the number of Lanczos steps, and reads it as the first whole
number of standard input (echo 10000 | wexla-2); reads the first kl records of
ck.dat (written by wexla-1) in the working folder; diagonalises the kl x kl
tridiagonal Lanczos matrix by implicit QL and writes every eigenvalue in cm-1,
with the first and last eigenvector components and the projection of the
component sums, to wexla-2.out (replaced once kl has been read).
kl is 1 to 131072; a kl below 1 gives an empty report.
Exit status: 0 normal end (values that did not converge are named on the error
stream); 1 STOP  not enough data (ck.dat holds fewer than kl records); 2 a file
or an input that cannot be used (the message names it) or a bad command line.
)";

}  // namespace

int main(int argc, char** argv) {
  return wexla::run_program("wexla-2", [&] {
    if (wexla::answer_command_line("wexla-2", std::span<const char* const>(argv + 1, argv + argc), kHelp)) return 0;
    wexla::check_input_fd(STDIN_FILENO);
    wexla::TerminalProgress progress(stderr, wexla::output::stderr_is_terminal());
    return wexla::run_wexla2(arrays, std::cin, std::cout, std::cerr, &progress);
  });
}
