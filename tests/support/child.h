#pragma once
// Runs a built program in a child process, as a user would from a shell: in a
// working folder prepared by the test, with a given standard input, and under a
// chosen fault if any (a file size limit, a removed working folder).
//
// The child's standard output and error stream are captured in files outside
// the working folder, so that a fault in the folder cannot hide the message.
#include <string>

namespace wexla::testing {

struct ChildSetup {
  // Working folder of the child (must exist).
  std::string dir;
  // What the child reads on standard input.
  std::string input;
  // RLIMIT_FSIZE in bytes, or -1 for none. SIGXFSZ is ignored in the child, so
  // a write past the limit fails with EFBIG the way a full disk fails a write.
  long file_size_limit = -1;
  // Remove `dir` after the child has entered it: nothing can be created there.
  bool remove_dir = false;
};

struct Outcome {
  int status = -1;          // exit status; 128 + signal number if killed
  bool signalled = false;
  std::string out;          // standard output
  std::string err;          // error stream
};

// Runs `program` (a path, no arguments) under `setup` and waits for its end.
Outcome run_child(const std::string& program, const ChildSetup& setup);

}  // namespace wexla::testing
