#include "common/fatal.h"

#include <csignal>
#include <cstdio>
#include <string>

namespace wexla {

void stop(std::string_view message) {
  throw Fatal("STOP " + std::string(message), kStopStatus);
}

void io_error(std::string_view file, std::string_view what) {
  throw Fatal(std::string(file) + ": " + std::string(what), kIoStatus);
}

int run_program(std::string_view program, const std::function<int()>& body) {
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return body();
  } catch (const Fatal& f) {
    std::fflush(stdout);
    if (f.status() == kStopStatus) {
      std::fprintf(stderr, "%s\n", f.line().c_str());
    } else {
      std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
                   f.line().c_str());
    }
    return f.status();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%.*s: out of memory\n", static_cast<int>(program.size()), program.data());
    return kIoStatus;
  }
}

}  // namespace wexla
