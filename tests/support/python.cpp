/*
 * Returns the interpreter path that the build supplies as a macro.
 */
#include "tests/support/python.h"

namespace wexla::testing {

std::string python3() { return WEXLA_PYTHON; }

}  // namespace wexla::testing
