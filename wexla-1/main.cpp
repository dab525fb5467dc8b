// wexla-1: potential-optimized grids for the two stretches of water and 10000
// Lanczos steps on their product grid; writes "wexla-1.out", "ck.dat" and
// "check.dat" in the working folder. No arguments, no input.
#include "common/fatal.h"
#include "wexla-1/run.h"

namespace {
#ifdef WEXLA1_PLAIN_LOOPS
constexpr auto kPropagation = wexla::Propagation::plain;
#else
constexpr auto kPropagation = wexla::Propagation::fast;
#endif
}  // namespace

int main() {
  return wexla::run_program("wexla-1", [] {
    wexla::run_wexla1({}, kPropagation);
    return 0;
  });
}
