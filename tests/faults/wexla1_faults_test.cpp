// wexla-1 under faults of its output files: every one must end the run with
// status 2 and a message that names the file, never with status 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "child.h"
#include "expect_fault.h"

namespace wexla::faults {
namespace {

const std::string kProgram = WEXLA1_PATH;

struct Case {
  const char* name;
  std::function<void(const std::string& dir)> prepare;
  long file_size_limit = -1;
  bool remove_dir = false;
  const char* file;  // the file the message must name
  // Outputs that hold an earlier run's results before the run and must still
  // hold them after it: the fault is found before any output is emptied.
  std::vector<std::string> kept = {};
};

// The results of an earlier run, as far as these tests care.
std::string earlier(const std::string& name) { return "earlier " + name + "\n"; }
void write_earlier(const std::string& d, std::initializer_list<const char*> names) {
  for (const char* n : names) write_file(d + "/" + n, earlier(n));
}

void link(const std::string& target, const std::string& at) { ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0) << at; }

// Named by its case in test output.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// clang-format off
const Case kCases[] = {
    {"folder_removed", [](const std::string&) {}, -1, true, "wexla-1.out"},
    {"log_under_regular_file",
     [](const std::string& d) {
       write_file(d + "/plain", "x");
       link("plain/wexla-1.out", d + "/wexla-1.out");
     },
     -1, false, "wexla-1.out"},
    {"ckdat_is_directory",
     [](const std::string& d) {
       write_earlier(d, {"wexla-1.out"});
       std::filesystem::create_directory(d + "/ck.dat");
     },
     -1, false, "ck.dat", {"wexla-1.out"}},
    {"checkdat_is_directory",
     [](const std::string& d) {
       write_earlier(d, {"wexla-1.out", "ck.dat"});
       std::filesystem::create_directory(d + "/check.dat");
     },
     -1, false, "check.dat", {"wexla-1.out", "ck.dat"}},
    // Records and log lines written into one file would interleave.
    {"ckdat_links_to_log",
     [](const std::string& d) {
       write_earlier(d, {"wexla-1.out"});
       link("wexla-1.out", d + "/ck.dat");
     },
     -1, false, "ck.dat", {"wexla-1.out"}},
    // The same before either exists: the link names the log it would create.
    {"ckdat_links_to_log_not_yet_written", [](const std::string& d) { link("wexla-1.out", d + "/ck.dat"); }, -1,
     false, "ck.dat"},
    {"log_on_full_disk", [](const std::string& d) { link("/dev/full", d + "/wexla-1.out"); }, -1, false,
     "wexla-1.out"},
    {"ckdat_on_full_disk", [](const std::string& d) { link("/dev/full", d + "/ck.dat"); }, -1, false, "ck.dat"},
    // The builders' lines alone pass 16 KiB: the log hits the limit first,
    // and neither file is replaced.
    {"log_over_size_limit", [](const std::string& d) { write_earlier(d, {"wexla-1.out", "ck.dat"}); }, 16384, false,
     "wexla-1.out", {"wexla-1.out", "ck.dat"}},
    // With the log on /dev/null (no size limit on a device) ck.dat hits it,
    // after about 550 of the 10000 records.
    {"ckdat_over_size_limit",
     [](const std::string& d) {
       write_earlier(d, {"ck.dat"});
       link("/dev/null", d + "/wexla-1.out");
     },
     20000, false, "ck.dat", {"ck.dat"}},
    // One byte short of the complete 360000: only the final flush at the end
    // of the run fails, and that must still be reported.
    {"ckdat_last_byte_does_not_fit",
     [](const std::string& d) {
       write_earlier(d, {"ck.dat"});
       link("/dev/null", d + "/wexla-1.out");
     },
     359999, false, "ck.dat", {"ck.dat"}},
};
// clang-format on

class Wexla1Fault : public ::testing::TestWithParam<Case> {};

TEST_P(Wexla1Fault, EndsWithStatus2NamingTheFile) {
  const Case& c = GetParam();
  Fault f;
  f.file_size_limit = c.file_size_limit;
  f.remove_dir = c.remove_dir;
  expect_io_fault(kProgram, "wexla-1", c.prepare, f, c.file, [&c](const std::string& d) {
    for (const std::string& name : c.kept) EXPECT_EQ(read_file(d + "/" + name), earlier(name)) << name;
  });
}

INSTANTIATE_TEST_SUITE_P(Faults, Wexla1Fault, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace wexla::faults
