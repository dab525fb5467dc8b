#pragma once
// The prompt wexla-2 writes to standard output before it reads kl.
#include <string_view>

namespace wexla {

inline constexpr std::string_view kPrompt = "   kl (the Lanczos steps) =?";

}  // namespace wexla
