#include "common/fatal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "common/partial_files.h"

namespace wexla {

void stop(std::string_view message) { throw Fatal("STOP " + std::string(message), kStopStatus); }

void io_error(std::string_view file, std::string_view what) {
  throw Fatal(std::string(file) + ": " + std::string(what), kIoStatus);
}

namespace {

// A standard output or error stream that the caller closed gets a read-only
// /dev/null in its place: a write to it still fails, as on a closed stream, but
// no file the program opens can take its number and receive its text.
void hold_closed_output(int fd) {
  if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
  const int held = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (held < 0 || held == fd) return;
  ::dup2(held, fd);
  ::close(held);
}

}  // namespace

int run_program(std::string_view program, const std::function<int()>& body) {
  std::signal(SIGXFSZ, SIG_IGN);
  remove_partial_files_on_signals();
  hold_closed_output(STDOUT_FILENO);
  hold_closed_output(STDERR_FILENO);
  try {
    return body();
  } catch (const Fatal& f) {
    std::fflush(stdout);
    if (f.status() == kStopStatus) {
      std::fprintf(stderr, "%s\n", f.line().c_str());
    } else {
      std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), f.line().c_str());
    }
    return f.status();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%.*s: out of memory\n", static_cast<int>(program.size()), program.data());
    return kIoStatus;
  }
}

}  // namespace wexla
