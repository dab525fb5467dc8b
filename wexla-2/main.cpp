// wexla-2: the vibrational levels from the Lanczos coefficients of "ck.dat".
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "common/fatal.h"
#include "wexla-2/progress.h"
#include "wexla-2/run.h"

namespace {

// The fixed storage of the run: static, zero at start, about 5 MB.
wexla::SpectrumArrays arrays;

}  // namespace

int main() {
  return wexla::run_program("wexla-2", [] {
    wexla::TerminalProgress progress(stderr, ::isatty(STDERR_FILENO) == 1);
    return wexla::run_wexla2(arrays, std::cin, std::cout, std::cerr, &progress);
  });
}
