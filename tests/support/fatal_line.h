#pragma once
// The message of the stop that a piece of code ends with.
#include <functional>
#include <string>

#include "common/fatal.h"

namespace wexla::testing {

// The line of the Fatal that `body` ends with, or "" when it returns.
inline std::string fatal_line(const std::function<void()>& body) {
  try {
    body();
  } catch (const Fatal& f) {
    return f.line();
  }
  return "";
}

}  // namespace wexla::testing
