#pragma once
// The Python 3 interpreter of the tests that run Python (numpy on the saved
// states, Python's strict XML and JSON parsers on the outputs): the one with
// numpy and scipy that the build found at configure time
// (cmake/wexla_python.cmake). Debian's /usr/bin/python3 has them once .ci/run
// has installed its packages; the first python3 on PATH may lack them.
#include <string>

namespace wexla::testing {

// Its path; empty when the build found none, and a test that needs it then
// fails with kPythonMissing (it does not skip: a machine without it tests less).
std::string python3();

inline constexpr char kPythonMissing[] =
    "no python3 with numpy and scipy was found when the build was configured (Debian packages python3-numpy and "
    "python3-scipy, which .ci/run installs): install them and configure again, or give -DWEXLA_PYTHON=FILE";

}  // namespace wexla::testing
