// The three programs' command lines, run as a user runs them in a folder that
// holds an earlier run's results: --help and --version print and end with
// status 0, anything else is refused with a usage line and status 2, and in
// every case the folder is left exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "child.h"

namespace wexla::faults {
namespace {

struct Case {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  int status;
  const char* out;  // standard output starts with this
  const char* err;  // the error stream starts with this
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// clang-format off
const Case kCases[] = {
    {"wexla1_help", WEXLA1_PATH, {"--help"}, 0, "Usage: wexla-1 [--help | --version]\n", ""},
    {"wexla1_version", WEXLA1_PATH, {"--version"}, 0, "wexla-1 0.9.0\n", ""},
    {"wexla1_unknown", WEXLA1_PATH, {"-v"}, 2, "",
     "wexla-1: command line: unknown argument \"-v\"; usage: wexla-1 [--help | --version]\n"},
    {"wexla1_help_with_more", WEXLA1_PATH, {"--help", "now"}, 2, "",
     "wexla-1: command line: unexpected argument \"now\" after \"--help\""},
    {"wexla2_help", WEXLA2_PATH, {"--help"}, 0, "Usage: wexla-2 [--help | --version]\n", ""},
    {"wexla2_version", WEXLA2_PATH, {"--version"}, 0, "wexla-2 0.9.0\n", ""},
    {"wexla2_version_with_more", WEXLA2_PATH, {"--version", "x"}, 2, "",
     "wexla-2: command line: unexpected argument \"x\" after \"--version\"; usage: wexla-2"},
    {"wexla2_file_name", WEXLA2_PATH, {"ck.dat"}, 2, "", "wexla-2: command line: unknown argument \"ck.dat\""},
    {"levels_version", LEVELS_PATH, {"--version"}, 0, "wexla-levels 0.9.0\n", ""},
    {"levels_help", LEVELS_PATH, {"--help"}, 0, "Usage: wexla-levels [options]\n", ""},
    // An argument is quoted short and escaped, whatever it holds.
    {"levels_unknown_escaped", LEVELS_PATH, {"--\x1b[2J" + std::string(5000, 'x')}, 2, "",
     "wexla-levels: command line: unknown option \"--\\x1B[2Jxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\""},
};
// clang-format on

// Every file of a folder with its content.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    files[entry.path().filename().string()] = read_file(entry.path().string());
  }
  return files;
}

class CommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLine, AnswersOrRefusesAndTouchesNoFile) {
  const Case& c = GetParam();
  const std::string dir = make_temp_dir();
  write_file(dir + "/wexla-1.out", "earlier log\n");
  write_file(dir + "/ck.dat", "earlier records");
  write_file(dir + "/wexla-2.out", "earlier report\n");
  const auto before = snapshot(dir);
  Fault f;
  f.dir = dir;
  f.input = "3\n";
  f.args = c.args;
  const Outcome o = run(c.program, f);
  EXPECT_EQ(o.status, c.status) << o.err;
  EXPECT_EQ(o.out.rfind(c.out, 0), 0u) << o.out;
  EXPECT_EQ(o.err.rfind(c.err, 0), 0u) << o.err;
  if (c.status != 0) {
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line expected: " << o.err;
  }
  EXPECT_EQ(snapshot(dir), before);
  remove_tree(dir);
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLine, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace wexla::faults
