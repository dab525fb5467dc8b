#pragma once
// The release of the system, as every program prints it for --version
// ("wexla-2 0.9.0"). Set once, by the project's version in the top CMakeLists.txt.
#include <string_view>

namespace wexla {

inline constexpr std::string_view kVersion = WEXLA_VERSION;

}  // namespace wexla
