// A signal that ends a run part-way removes the run's partial files, whatever
// thread it reaches, and ends the process by that signal (status 128 + n); a
// signal ignored when the program started stays ignored.
#include "common/partial_files.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <thread>

#include "common/fatal.h"
#include "common/output_file.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir_test.h"

namespace wexla {
namespace {

using testing::folder_contents;
using testing::write_file;

// Runs `body` under run_program in a child process whose signals start with
// their default actions but `ignored`; the child's wait status. A child still
// running after 20 s is ended by SIGALRM.
int wait_status_of(const std::function<int()>& body, int ignored = 0) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    for (const int s : {SIGHUP, SIGINT, SIGTERM, SIGPIPE, SIGXCPU}) ::signal(s, s == ignored ? SIG_IGN : SIG_DFL);
    ::alarm(20);
    ::_exit(run_program("test", body));
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  return status;
}

class SignalTest : public testing::TempDirTest {};

// An earlier output and a new one, both part-way, and the signal sent to the
// process, to a worker thread, or to the main thread while a worker runs.
TEST_F(SignalTest, EveryPartialFileIsRemovedAndTheProcessEndsByTheSignal) {
  enum class To { process, worker, main_thread };
  const struct {
    const char* name;
    To to;
  } deliveries[] = {
      {"to the process", To::process}, {"to a worker thread", To::worker}, {"to the main thread", To::main_thread}};
  write_file(path("earlier.svg"), "earlier picture\n");
  const std::map<std::string, std::string> before = folder_contents(dir());
  for (const int sig : {SIGHUP, SIGINT, SIGTERM, SIGPIPE, SIGXCPU}) {
    for (const auto& d : deliveries) {
      SCOPED_TRACE(std::string(strsignal(sig)) + ", " + d.name);
      const int status = wait_status_of([&]() -> int {
        OutputFile earlier(path("earlier.svg"));
        OutputFile created(path("new.svg"), OutputFile::Mode::text, OutputFile::Start::keep);
        created.replace();
        for (OutputFile* f : {&earlier, &created}) f->line(std::string(5000, 'x'));  // some bytes out of the buffer
        const pthread_t main_thread = ::pthread_self();
        std::thread worker([&] {
          if (d.to == To::main_thread) ::pthread_kill(main_thread, sig);
          ::pause();
        });
        if (d.to == To::process) ::kill(::getpid(), sig);
        if (d.to == To::worker) ::pthread_kill(worker.native_handle(), sig);
        // The rest of the run, which the signal cuts short.
        for (int i = 0; i < 10000; ++i) {
          earlier.line("more");
          ::usleep(1000);
        }
        worker.detach();
        return 0;
      });
      EXPECT_TRUE(WIFSIGNALED(status)) << "wait status " << status;
      EXPECT_EQ(WTERMSIG(status), sig);
      EXPECT_EQ(folder_contents(dir()), before);
    }
  }
}

// nohup, a background job: a signal ignored when the program starts does not
// end the run.
TEST_F(SignalTest, ASignalIgnoredAtTheStartStaysIgnored) {
  for (const int sig : {SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    const int status = wait_status_of(
        [&] {
          OutputFile f(path("out.txt"));
          f.line("before");
          ::raise(sig);
          f.line("after");
          f.close();
          return 0;
        },
        sig);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_EQ(testing::read_file(path("out.txt")), "before\nafter\n");
  }
}

}  // namespace
}  // namespace wexla
