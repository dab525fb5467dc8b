#pragma once
// printf-style text for the tables, the pictures and the status lines, never
// cut short.
#include <cstdio>
#include <string>

namespace wexla::output {

template <class... A>
std::string format(const char* f, A... a) {
  const int n = std::snprintf(nullptr, 0, f, a...);
  if (n <= 0) return {};
  std::string s(static_cast<std::size_t>(n), '\0');
  std::snprintf(s.data(), s.size() + 1, f, a...);
  return s;
}

}  // namespace wexla::output
