// Every program's outputs are whole or absent. A run interrupted part-way by
// a signal, or ended by a write that fails late (a file size limit), leaves
// its folder as it found it: no partial or empty output, no partial file,
// every earlier output's bytes in place. A signal ends the run with status
// 128 + its number, a failed write with status 2 naming the file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child.h"

namespace wexla::faults {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::folder_contents;

const std::string kWexla1 = WEXLA1_PATH;
// The plain loops of the recursion take seconds: a run to interrupt part-way.
const std::string kWexla1Plain = WEXLA1_PLAIN_PATH;
const std::string kWexla2 = WEXLA2_PATH;
const std::string kLevels = LEVELS_PATH;
const std::string kWexla3d = WEXLA3D_PATH;

// When a run is interrupted: `ms` milliseconds after it starts, well inside
// its work (on a loaded machine a run only takes longer).
std::function<bool()> after_ms(int ms) {
  auto start = std::make_shared<std::optional<Clock::time_point>>();
  return [start, wait = std::chrono::milliseconds(ms)] {
    if (!*start) *start = Clock::now();
    return Clock::now() - **start >= wait;
  };
}

// The earlier results of every output a case names.
void write_earlier(const std::string& dir, const std::vector<std::string>& names) {
  for (const std::string& n : names) write_file(dir + "/" + n, "earlier " + n + "\n");
}

// The read end of the FIFO of a case, held open while the run writes into it
// and nobody reads: the run stalls when the pipe is full.
int fifo_reader = -1;
void stalling_fifo(const std::string& path) {
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  fifo_reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fifo_reader, 0);
}
void close_fifo_reader() {
  if (fifo_reader >= 0) ::close(fifo_reader);
  fifo_reader = -1;
}

// The inputs of wexla-2 and wexla-levels: a whole run of wexla-1, and the
// report of wexla-2 for kl = 3000, made once.
class WholeOutputs : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    chain_ = make_temp_dir();
    Fault f;
    f.dir = chain_;
    ASSERT_EQ(run(kWexla1, f).status, 0);
    f.input = "3000\n";
    ASSERT_EQ(run(kWexla2, f).status, 0);
  }
  static void TearDownTestSuite() { remove_tree(chain_); }
  static void copy_inputs(const std::string& dir, const std::vector<std::string>& names) {
    for (const std::string& n : names) fs::copy_file(chain_ + "/" + n, dir + "/" + n);
  }
  static std::string chain_;
};
std::string WholeOutputs::chain_;

TEST_F(WholeOutputs, ARunInterruptedPartWayLeavesItsFolderAsItWas) {
  struct Case {
    const char* name;
    const std::string& program;
    std::function<void(const std::string& dir)> prepare;  // inputs and earlier outputs
    std::vector<std::string> args;
    std::string input;
    int ms;  // the signal comes this long into the run
    std::vector<int> signals = {SIGTERM, SIGINT};
  };
  const std::vector<std::string> wexla1_outputs = {"wexla-1.out", "ck.dat", "check.dat"};
  const Case cases[] = {
      {"wexla-1 in its Lanczos steps",
       kWexla1Plain,
       [&](const std::string& d) { write_earlier(d, wexla1_outputs); },
       {},
       "",
       500},
      {"wexla-1 with ck.dat a pipe nobody reads",
       kWexla1,
       [](const std::string& d) {
         write_earlier(d, {"wexla-1.out", "check.dat"});
         stalling_fifo(d + "/ck.dat");
       },
       {},
       "",
       300},
      {"wexla-2 in its eigen step",
       kWexla2,
       [&](const std::string& d) {
         copy_inputs(d, {"ck.dat"});
         write_earlier(d, {"wexla-2.out"});
       },
       {},
       "10000\n",
       300,
       {SIGTERM, SIGINT, SIGHUP, SIGPIPE}},
      {"wexla-levels in its convergence diagram",
       kLevels,
       [&](const std::string& d) {
         copy_inputs(d, {"ck.dat", "wexla-2.out"});
         write_earlier(d, {"s.svg", "c.svg"});
       },
       {"--svg-spectrum", "s.svg", "--svg-convergence", "c.svg", "--emax", "28000", "--samples", "2000"},
       "",
       400},
      {"wexla-3d in its Lanczos steps",
       kWexla3d,
       [](const std::string& d) {
         write_earlier(d, {"s.svg"});  // and no earlier w.svg
       },
       {"--threads", "2", "--nr", "32", "--nx", "40", "--limit", "20000", "--svg-spectrum", "s.svg",
        "--svg-wavefunction", "1=w.svg", "--csv"},
       "",
       300},
      // A first run: an interrupted one leaves no file that looks complete.
      {"wexla-3d in its rotational blocks, no earlier outputs",
       kWexla3d,
       [](const std::string&) {},
       {"--threads", "2", "--J", "5-6", "--limit", "3000", "--states", "st.txt", "--svg-ladders", "l.svg", "--csv"},
       "",
       300},
  };
  for (const Case& c : cases) {
    for (const int sig : c.signals) {
      SCOPED_TRACE(std::string(c.name) + ", " + strsignal(sig));
      const std::string dir = make_temp_dir();
      c.prepare(dir);
      const std::map<std::string, std::string> before = folder_contents(dir);
      Fault f{dir, c.input, c.args};
      f.signal = sig;
      f.ready = after_ms(c.ms);
      const Outcome o = run(c.program, f);
      close_fifo_reader();
      EXPECT_TRUE(o.signal_sent) << "the run ended before it was interrupted, status " << o.status << "\n" << o.err;
      EXPECT_TRUE(o.signalled) << o.err;
      EXPECT_EQ(o.status, 128 + sig) << o.err;
      EXPECT_EQ(folder_contents(dir), before);
      remove_tree(dir);
    }
  }
}

// Under nohup a hangup is not the end of the run: the report is complete.
TEST_F(WholeOutputs, AHangupIgnoredAtTheStartLetsTheRunFinish) {
  const std::string dir = make_temp_dir();
  copy_inputs(dir, {"ck.dat"});
  Fault f{dir, "10000\n"};
  f.ignored_signals = {SIGHUP};
  f.signal = SIGHUP;
  f.ready = after_ms(300);
  const Outcome o = run(kWexla2, f);
  EXPECT_TRUE(o.signal_sent);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(testing::read_lines(dir + "/wexla-2.out").size(), 10002u);
  remove_tree(dir);
}

// A write that fails late, past a file size limit: the run ends with status 2
// naming the file, and every output is as it was.
TEST_F(WholeOutputs, AWriteThatFailsLateLeavesEveryOutputAsItWas) {
  struct Case {
    const char* name;
    const std::string& program;
    std::function<void(const std::string& dir)> prepare;
    std::vector<std::string> args;
    std::string input;
    long file_size_limit;
    const char* message;  // the error stream's last line starts with this
  };
  const Case cases[] = {
      {"wexla-1, the log",
       kWexla1,
       [](const std::string& d) {
         write_earlier(d, {"wexla-1.out", "ck.dat", "check.dat"});
       },
       {},
       "",
       100000,
       "wexla-1: wexla-1.out: cannot write: File too large"},
      {"wexla-2, the report",
       kWexla2,
       [&](const std::string& d) {
         copy_inputs(d, {"ck.dat"});
         write_earlier(d, {"wexla-2.out"});
       },
       {},
       "200\n",
       4096,
       "wexla-2: wexla-2.out: cannot write: File too large"},
      {"wexla-levels, a picture",
       kLevels,
       [&](const std::string& d) {
         copy_inputs(d, {"ck.dat", "wexla-2.out"});
         write_earlier(d, {"s.svg", "c.svg"});
       },
       {"--svg-spectrum", "s.svg", "--svg-convergence", "c.svg"},
       "",
       3000,
       "wexla-levels: s.svg: cannot write: File too large"},
      // The states file and the ladders are moved into place together: the
      // states file's few lines wait in its buffer, and the ladders' first
      // write past the limit fails.
      {"wexla-3d, the states file with the ladders",
       kWexla3d,
       [](const std::string& d) {
         write_earlier(d, {"st.txt", "l.svg"});
       },
       {"--threads", "2", "--J", "1", "--limit", "3000", "--states", "st.txt", "--svg-ladders", "l.svg"},
       "",
       300,
       "wexla-3d: l.svg: cannot write: File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = make_temp_dir();
    c.prepare(dir);
    const std::map<std::string, std::string> before = folder_contents(dir);
    Fault f{dir, c.input, c.args};
    f.file_size_limit = c.file_size_limit;
    const Outcome o = run(c.program, f);
    EXPECT_FALSE(o.signalled) << "killed by signal " << o.status - 128;
    EXPECT_EQ(o.status, 2) << o.err;
    const std::vector<std::string> lines = testing::lines_of(o.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind(c.message, 0), 0u) << o.err;
    EXPECT_EQ(folder_contents(dir), before);
    remove_tree(dir);
  }
}

}  // namespace
}  // namespace wexla::faults
