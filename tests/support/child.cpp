#include "tests/support/child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace wexla::testing {

Outcome run_child(const std::string& program, const ChildSetup& setup) {
  const std::string capture = make_temp_dir();
  const std::string in_path = capture + "/stdin";
  const std::string out_path = capture + "/stdout";
  const std::string err_path = capture + "/stderr";
  write_file(in_path, setup.input);
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& a : setup.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Child: only async-signal-safe calls until exec.
    const int in = open(setup.input_path.empty() ? in_path.c_str() : setup.input_path.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(121);
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(122);
    // The test process may itself run without some of 0, 1, 2 (CI gives no
    // standard input): a descriptor that landed on one of them stays open.
    for (const int fd : {in, out, err}) {
      if (fd > 2) close(fd);
    }
    if (setup.input_closed) close(0);
    if (setup.output_closed) close(1);
    // Dispositions and the signal mask stay across exec: the child starts as
    // under a shell, with the signals of the setup ignored.
    for (const int sig : {SIGHUP, SIGINT, SIGTERM, SIGPIPE, SIGXCPU, SIGALRM}) signal(sig, SIG_DFL);
    for (const int sig : setup.ignored_signals) signal(sig, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    alarm(setup.seconds);  // stays set across exec
    if (chdir(setup.dir.c_str()) != 0) _exit(123);
    if (setup.remove_dir && rmdir(setup.dir.c_str()) != 0) _exit(124);
    if (setup.file_size_limit >= 0) {
      // The default action (end the process) is what a user's shell passes on:
      // the program itself must turn the signal into a write error.
      signal(SIGXFSZ, SIG_DFL);
      const rlimit lim{static_cast<rlim_t>(setup.file_size_limit), static_cast<rlim_t>(setup.file_size_limit)};
      if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(125);
    }
    const struct {
      long bytes;
      int resource;
    } limits[] = {
        {setup.address_space_limit, RLIMIT_AS}, {setup.data_limit, RLIMIT_DATA}, {setup.stack_limit, RLIMIT_STACK}};
    for (const auto& l : limits) {
      const rlimit lim{static_cast<rlim_t>(l.bytes), static_cast<rlim_t>(l.bytes)};
      if (l.bytes >= 0 && setrlimit(l.resource, &lim) != 0) _exit(127);
    }
    execv(program.c_str(), argv.data());
    _exit(126);
  }
  Outcome o;
  int ws = 0;
  bool ended = false;
  while (setup.signal != 0 && !ended && !o.signal_sent) {
    const pid_t got = waitpid(pid, &ws, WNOHANG);
    if (got < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    ended = got == pid;
    if (!ended && setup.ready()) {
      kill(pid, setup.signal);
      o.signal_sent = true;
    }
    if (!ended && !o.signal_sent) usleep(1000);
  }
  while (!ended && waitpid(pid, &ws, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  if (WIFEXITED(ws)) {
    o.status = WEXITSTATUS(ws);
  } else {
    o.signalled = true;
    o.status = 128 + WTERMSIG(ws);
  }
  o.out = read_file(out_path);
  o.err = read_file(err_path);
  remove_tree(capture);
  return o;
}

}  // namespace wexla::testing
