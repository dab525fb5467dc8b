#pragma once
// The one way a run of any program of the system ends early.
//
// A fatal condition throws `Fatal`; each program's `main` catches it once (via
// `run_program`), writes its line to the error stream and exits with its status.
// Nothing below `main` prints a fatal message or calls exit itself.
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace wexla {

class Fatal : public std::exception {
public:
  Fatal(std::string line, int status) : line_(std::move(line)), status_(status) {}
  // The whole line written to the error stream (without the line break).
  const std::string& line() const noexcept { return line_; }
  // Process exit status; never 0.
  int status() const noexcept { return status_; }
  const char* what() const noexcept override { return line_.c_str(); }

private:
  std::string line_;
  int status_;
};

// Exit statuses.
inline constexpr int kStopStatus = 1;  // a STOP of the numerical routines
inline constexpr int kIoStatus = 2;    // a file or input that cannot be used
// The outputs are written, but the run did not do all it was asked (a
// solver stopped at its step cap, no level found, a grid that cannot hold
// the molecule): the error stream says what is missing or not to be trusted.
// Not a Fatal: the program returns it from its run once everything is written.
inline constexpr int kIncompleteStatus = 3;

// Ends the program with the line "STOP" + one blank + `message`, status 1.
// `message` is passed exactly as the routine quotes it, leading blanks included:
// stop("  FAIL") writes "STOP   FAIL".
[[noreturn]] void stop(std::string_view message);

// Ends the program with "<file>: <what>", status 2. Used for files that cannot
// be opened, read or written, and for unusable input; `file` names the file or
// stream ("standard input"), `what` says what went wrong and what was expected.
[[noreturn]] void io_error(std::string_view file, std::string_view what);

// Runs `body` and returns its result. On Fatal it writes the Fatal's line to the
// error stream, STOP lines as they are and I/O errors behind "<program>: ", and
// returns the Fatal's status. The single catch site of each program's main.
// Before `body` it ignores SIGXFSZ, so that a write past a file size limit
// fails with EFBIG and is reported naming the file, like a full disk, instead
// of killing the process with a file cut short and no message. It makes
// SIGHUP, SIGINT, SIGTERM, SIGPIPE and SIGXCPU remove the run's partial files
// before they end the process (common/partial_files.h). A closed
// standard output or error stream is held by a read-only /dev/null, so that
// writes to it still fail but no output file opened later lands on its number
// (where the messages would overwrite it).
int run_program(std::string_view program, const std::function<int()>& body);

}  // namespace wexla
