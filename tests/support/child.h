#pragma once
// Runs a built program in a child process, as a user would from a shell: in a
// working folder prepared by the test, with given arguments and standard input,
// and under a chosen fault if any (a file size, address-space, data or stack
// limit, a removed working folder, a closed stream, an input that is a device
// or a folder, a signal part-way).
//
// The child's standard output and error stream are captured in files outside
// the working folder, so that a fault in the folder cannot hide the message.
#include <functional>
#include <string>
#include <vector>

namespace wexla::testing {

struct ChildSetup {
  // Working folder of the child (must exist).
  std::string dir;
  // What the child reads on standard input.
  std::string input;
  // The child's arguments after the program name.
  std::vector<std::string> args = {};
  // Standard input from this path (a directory, /dev/zero, ...) instead of `input`.
  std::string input_path = {};
  // Standard input, or standard output, closed in the child.
  bool input_closed = false;
  bool output_closed = false;
  // The child is killed (SIGALRM) after this many seconds: a hang fails the test.
  unsigned seconds = 60;
  // RLIMIT_FSIZE in bytes, or -1 for none. SIGXFSZ keeps its default action
  // (end the process) in the child, as under a user's shell; a program must
  // ignore it itself so that the write fails with EFBIG and is reported.
  long file_size_limit = -1;
  // RLIMIT_AS in bytes (`ulimit -v`), or -1 for none. Builds with
  // AddressSanitizer cannot start under such a limit (their shadow memory
  // alone exceeds it): tests that set one skip there.
  long address_space_limit = -1;
  // RLIMIT_DATA in bytes (the private writable memory: every allocation and
  // thread stack, not the address space an estimate is compared with), and
  // RLIMIT_STACK in bytes (the main stack, and the size of every thread's
  // stack), or -1 for none.
  long data_limit = -1;
  long stack_limit = -1;
  // Remove `dir` after the child has entered it: nothing can be created there.
  bool remove_dir = false;
  // A signal sent to the child once `ready()` returns true (asked every
  // millisecond while the child runs): a run interrupted part-way. 0 for none.
  int signal = 0;
  std::function<bool()> ready = {};
  // Signals the child starts with ignored, as under nohup or in a background
  // job; every other signal a program handles starts with its default action.
  std::vector<int> ignored_signals = {};
};

struct Outcome {
  int status = -1;  // exit status; 128 + signal number if killed
  bool signalled = false;
  bool signal_sent = false;  // ChildSetup::signal was sent while the child ran
  std::string out;           // standard output
  std::string err;           // error stream
};

// Runs `program` (a path) under `setup` and waits for its end.
Outcome run_child(const std::string& program, const ChildSetup& setup);

}  // namespace wexla::testing
