/*
 * Runs a program in a child process under a chosen fault and returns its exit status and what it
 * printed. Input and both output streams are files in a fresh temporary folder, so the parent just
 * waits and then reads, with no pipe that could fill and block the child.
 */
#include "child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace wexla::faults {

std::string make_temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "wexla-fault-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void remove_tree(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Flushing here brings out a failed write that the destructor would swallow.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

Outcome run(const std::string& program, const Fault& fault) {
  const std::string capture = make_temp_dir();
  const std::string in_path = capture + "/stdin";
  const std::string out_path = capture + "/stdout";
  const std::string err_path = capture + "/stderr";
  write_file(in_path, fault.input);
  // Built before the fork, since allocating is not async-signal-safe; the pointers borrow from
  // program and fault.args.
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& a : fault.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Child: only async-signal-safe calls until exec.
    const int in = open(fault.input_path.empty() ? in_path.c_str() : fault.input_path.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(121);
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(122);
    close(in);
    close(out);
    close(err);
    if (fault.input_closed) close(0);
    if (fault.output_closed) close(1);
    alarm(fault.seconds);  // stays set across exec
    // Comes after the opens, so a relative input_path resolves in the parent's folder, but a
    // relative program path would resolve in fault.dir.
    if (chdir(fault.dir.c_str()) != 0) _exit(123);
    // rmdir needs an empty folder; the child keeps the removed one as its working directory.
    if (fault.remove_dir && rmdir(fault.dir.c_str()) != 0) _exit(124);
    if (fault.file_size_limit >= 0) {
      // The default action (end the process) is what a user's shell passes on:
      // the program itself must turn the signal into a write error.
      signal(SIGXFSZ, SIG_DFL);
      // The limit also covers the captured output streams, which are regular files.
      const rlimit lim{static_cast<rlim_t>(fault.file_size_limit), static_cast<rlim_t>(fault.file_size_limit)};
      if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(125);
    }
    execv(program.c_str(), argv.data());
    _exit(126);
  }
  int ws = 0;
  while (waitpid(pid, &ws, 0) < 0) {
  }
  Outcome o;
  if (WIFEXITED(ws)) {
    o.status = WEXITSTATUS(ws);
  } else {
    o.signalled = true;
    // The shell's convention: a run ended by SIGALRM (14) gives 142.
    o.status = 128 + WTERMSIG(ws);
  }
  o.out = read_file(out_path);
  o.err = read_file(err_path);
  remove_tree(capture);
  return o;
}

}  // namespace wexla::faults
