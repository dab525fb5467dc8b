/*
 * Writes by length, since a string_view need not be null-terminated, and ignores the results.
 */
#include "output/stderr_sink.h"

#include <cstdio>

namespace wexla::output {

void StderrSink::line(std::string_view text) {
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace wexla::output
