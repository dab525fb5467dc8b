/*
 * Answers a request for help or version on standard output and turns any other argument into a
 * fatal error. An empty argument list returns false before anything is printed.
 */
#include "common/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/excerpt.h"
#include "common/fatal.h"
#include "common/version.h"

namespace wexla {
namespace {

void print(std::string_view text) {
  // Cleared so that an old error is not blamed; if it is still 0 after a failure, the message says
  // "write failed".
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    io_error("standard output", std::string("cannot write: ") + (errno != 0 ? std::strerror(errno) : "write failed"));
  }
}

}  // namespace

bool answer_command_line(std::string_view program, std::span<const char* const> args, std::string_view help) {
  if (args.empty()) return false;
  const std::string usage = "usage: " + std::string(program) + " [--help | --version]";
  const std::string_view first = args[0];
  if (first != "--help" && first != "--version") {
    io_error("command line", "unknown argument " + excerpt(first) + "; " + usage);
  }
  // Checked after the first argument, so "--help x" is refused naming x.
  if (args.size() > 1) {
    io_error("command line", "unexpected argument " + excerpt(args[1]) + " after " + excerpt(first) + "; " + usage);
  }
  if (first == "--help") {
    print(help);
  } else {
    print(std::string(program) + " " + std::string(kVersion) + "\n");
  }
  return true;
}

}  // namespace wexla
