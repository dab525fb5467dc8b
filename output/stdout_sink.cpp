/*
 * Both methods zero errno before their stdio calls, so the reason handed to failed() is not left
 * over from earlier work.
 */
#include "output/stdout_sink.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/fatal.h"

namespace wexla::output {
namespace {

[[noreturn]] void failed(int err) {
  io_error("standard output", std::string("cannot write: ") + (err != 0 ? std::strerror(err) : "write failed"));
}

}  // namespace

void StdoutSink::line(std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fputc('\n', stdout) == EOF) {
    failed(errno);
  }
}

void StdoutSink::close() {
  errno = 0;
  // ferror also catches an error that an earlier write left on the stream.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) failed(errno);
}

}  // namespace wexla::output
