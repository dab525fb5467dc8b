// wexla-2 under faults of "ck.dat", its report and its input: every one must
// end the run with status 2 and a message naming the file, never status 0.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "child.h"
#include "coefficients/record.h"
#include "expect_fault.h"

namespace wexla::faults {
namespace {

const std::string kProgram = WEXLA2_PATH;

// n well-formed records of a small tridiagonal matrix, steps 1..n.
std::string records(int n) {
  std::string bytes;
  for (int k = 1; k <= n; ++k) {
    const auto r = encode(LanczosRecord{k, 0.01 * k, 0.001, 1.0});
    bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
  }
  return bytes;
}

void link(const std::string& target, const std::string& at) { ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0) << at; }

struct Case {
  const char* name;
  std::function<void(const std::string& dir)> prepare;
  const char* input;
  long file_size_limit = -1;
  bool remove_dir = false;
  const char* file;  // what the message must name
  // Checks of what the run left in the folder.
  std::function<void(const std::string& dir)> left = {};
  // Standard input from this path instead of `input`, or closed.
  const char* input_path = nullptr;
  bool input_closed = false;
};

// ck.dat as a FIFO fed by a child process: `head`, then zero bytes without end
// (the child ends when the reader goes away). The child is reaped by `reap_feeder`.
pid_t feeder = -1;
void endless_fifo(const std::string& path, const std::string& head) {
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  feeder = fork();
  ASSERT_GE(feeder, 0);
  if (feeder == 0) {
    alarm(60);
    const int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0) _exit(1);
    if (write(fd, head.data(), head.size()) < 0) _exit(1);
    static const char zeros[65536] = {};
    while (write(fd, zeros, sizeof zeros) > 0) {
    }
    _exit(0);
  }
}
const auto reap_feeder = [](const std::string&) {
  if (feeder > 0) waitpid(feeder, nullptr, 0);
  feeder = -1;
};

// The report as a FIFO read by a child process into got.txt until its end.
void fifo_reader(const std::string& d) {
  write_file(d + "/ck.dat", records(3));
  ASSERT_EQ(mkfifo((d + "/wexla-2.out").c_str(), 0644), 0);
  feeder = fork();
  ASSERT_GE(feeder, 0);
  if (feeder == 0) {
    alarm(60);
    const int in = open((d + "/wexla-2.out").c_str(), O_RDONLY);
    const int out = open((d + "/got.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(1);
    char buf[4096];
    for (ssize_t n; (n = read(in, buf, sizeof buf)) > 0;) {
      if (write(out, buf, static_cast<std::size_t>(n)) != n) _exit(1);
    }
    _exit(0);
  }
}

// The run ended before it opened its report.
const auto no_report = [](const std::string& d) { EXPECT_FALSE(std::filesystem::exists(d + "/wexla-2.out")); };

// ck.dat must still hold the n records the case wrote.
const auto ckdat_kept = [](int n) {
  return [n](const std::string& d) { EXPECT_EQ(read_file(d + "/ck.dat"), records(n)); };
};

const auto with_records = [](int n) { return [n](const std::string& d) { write_file(d + "/ck.dat", records(n)); }; };

// Named by its case in test output.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"ckdat_is_directory", [](const std::string& d) { std::filesystem::create_directory(d + "/ck.dat"); }, "3\n", -1,
     false, "ck.dat"},
    {"ckdat_symlink_loop", [](const std::string& d) { link("ck.dat", d + "/ck.dat"); }, "3\n", -1, false, "ck.dat"},
    {"ckdat_dangling_into_missing_folder", [](const std::string& d) { link("missing/ck.dat", d + "/ck.dat"); }, "3\n",
     -1, false, "ck.dat"},
    {"ckdat_under_regular_file",
     [](const std::string& d) {
       write_file(d + "/plain", "x");
       link("plain/ck.dat", d + "/ck.dat");
     },
     "3\n", -1, false, "ck.dat"},
    {"ckdat_cut_inside_record",
     [](const std::string& d) { write_file(d + "/ck.dat", records(3).substr(0, 3 * 36 - 5)); }, "3\n", -1, false,
     "ck.dat: record 3"},
    {"folder_removed", [](const std::string&) {}, "3\n", -1, true, "wexla-2.out"},
    {"report_under_regular_file",
     [](const std::string& d) {
       with_records(3)(d);
       write_file(d + "/plain", "x");
       link("plain/wexla-2.out", d + "/wexla-2.out");
     },
     "3\n", -1, false, "wexla-2.out"},
    {"report_on_full_disk",
     [](const std::string& d) {
       with_records(3)(d);
       link("/dev/full", d + "/wexla-2.out");
     },
     "3\n", -1, false, "wexla-2.out"},
    // 200 level lines of 72 characters do not fit in 4 KiB: the earlier
    // report stays.
    {"report_over_size_limit",
     [](const std::string& d) {
       with_records(200)(d);
       write_file(d + "/wexla-2.out", "earlier report\n");
     },
     "200\n", 4096, false, "wexla-2.out",
     [](const std::string& d) { EXPECT_EQ(read_file(d + "/wexla-2.out"), "earlier report\n"); }},
    {"input_empty", with_records(3), "", -1, false, "standard input"},
    // The report would overwrite the coefficients it is made from.
    {"report_links_to_ckdat",
     [](const std::string& d) {
       with_records(3)(d);
       link("ck.dat", d + "/wexla-2.out");
     },
     "3\n", -1, false, "wexla-2.out: is the coefficient file ck.dat", ckdat_kept(3)},
    // Standard input that cannot hold kl is named as such, before any file is opened.
    {"input_closed", with_records(3), "", -1, false, "standard input: is closed", no_report, nullptr, true},
    {"input_is_directory", with_records(3), "", -1, false, "standard input: is a directory", no_report, "/"},
    // An endless stream of bytes is refused after a few hundred of them.
    {"input_endless_zeros", with_records(3), "", -1, false, "standard input: read \"\\x00", {}, "/dev/zero"},
    // A stream whose first length word is absurd is not read on for 2 GiB.
    {"ckdat_endless_stream_after_huge_length_word",
     [](const std::string& d) { endless_fifo(d + "/ck.dat", std::string("\xff\xff\xff\x7f", 4)); }, "3\n", -1, false,
     "ck.dat: record 1 at byte 0: length word 2147483647, expected 28 (longer than any record", reap_feeder},
    // ck.dat missing: it is created empty, and the report through the link
    // would be written over it.
    {"report_links_to_missing_ckdat", [](const std::string& d) { link("ck.dat", d + "/wexla-2.out"); }, "3\n", -1,
     false, "wexla-2.out: is the coefficient file ck.dat"},
    {"report_hard_link_of_ckdat",
     [](const std::string& d) {
       with_records(3)(d);
       ASSERT_EQ(::link((d + "/ck.dat").c_str(), (d + "/wexla-2.out").c_str()), 0);
     },
     "3\n", -1, false, "wexla-2.out: is the coefficient file ck.dat", ckdat_kept(3)},
};

class Wexla2Fault : public ::testing::TestWithParam<Case> {};

TEST_P(Wexla2Fault, EndsWithStatus2NamingTheFile) {
  const Case& c = GetParam();
  Fault f;
  f.input = c.input;
  f.file_size_limit = c.file_size_limit;
  f.remove_dir = c.remove_dir;
  if (c.input_path != nullptr) f.input_path = c.input_path;
  f.input_closed = c.input_closed;
  expect_io_fault(kProgram, "wexla-2", c.prepare, f, c.file, c.left);
}

INSTANTIATE_TEST_SUITE_P(Faults, Wexla2Fault, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The same harness without a fault: a complete report and status 0, so the
// failures above are the faults' doing and not the harness's.
TEST(Wexla2Control, CompleteRunEndsWithStatus0) {
  const std::string dir = make_temp_dir();
  write_file(dir + "/ck.dat", records(3));
  Fault f;
  f.dir = dir;
  f.input = "3\n";
  const Outcome o = run(kProgram, f);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  const std::string report = read_file(dir + "/wexla-2.out");
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 5) << report;
  remove_tree(dir);
}

// With standard output closed the report would take its number, and the prompt
// written there would land in the report.
// A report that is a FIFO is opened once: a reader sees the whole report.
// Opened twice, the reader met the end of the file at the first close, and the
// report was lost with status 0 (or the second open waited for a reader forever).
TEST(Wexla2ReportFifo, ReaderGetsTheWholeReport) {
  const std::string dir = make_temp_dir();
  fifo_reader(dir);
  Fault f;
  f.dir = dir;
  f.input = "3\n";
  f.seconds = 20;
  const Outcome o = run(kProgram, f);
  reap_feeder(dir);
  EXPECT_FALSE(o.signalled) << "killed by signal " << o.status - 128;
  EXPECT_EQ(o.status, 0) << o.err;
  const std::string got = read_file(dir + "/got.txt");
  EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 5) << got;
  remove_tree(dir);
}

TEST(Wexla2ClosedOutput, ReportHoldsOnlyItsLines) {
  const std::string dir = make_temp_dir();
  write_file(dir + "/ck.dat", records(3));
  Fault f;
  f.dir = dir;
  f.input = "3\n";
  f.output_closed = true;
  const Outcome o = run(kProgram, f);
  EXPECT_EQ(o.status, 0) << o.err;
  const std::string report = read_file(dir + "/wexla-2.out");
  EXPECT_EQ(report.rfind("   kl=           3\n", 0), 0u) << report;
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 5) << report;
  remove_tree(dir);
}

}  // namespace
}  // namespace wexla::faults
