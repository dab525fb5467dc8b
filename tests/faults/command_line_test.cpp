// The programs' command lines, run as a user runs them in a folder that holds
// an earlier run's results: --help and --version print and end with status 0,
// anything else is refused with one line and status 2 before any work (an
// option given twice, outputs that are one file or a standard stream, grids
// that cannot hold the molecule), and in every case the folder is left
// exactly as it was.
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
    {"levels_option_twice", LEVELS_PATH, {"--emax", "3e4", "--emax=2e4"}, 2, "",
     "wexla-levels: command line: --emax given twice (\"3e4\", then \"2e4\"): it takes one value"},
    {"levels_pictures_one_file", LEVELS_PATH, {"--svg-spectrum", "./a.svg", "--svg-convergence", "a.svg"}, 2, "",
     "wexla-levels: command line: --svg-spectrum \"./a.svg\" and --svg-convergence \"a.svg\" are one file"},
    {"levels_picture_on_stdout", LEVELS_PATH, {"--svg-convergence", "/proc/self/fd/1"}, 2, "",
     "wexla-levels: command line: --svg-convergence \"/proc/self/fd/1\" is the standard output"},
    {"levels_picture_over_input", LEVELS_PATH, {"--svg-spectrum", "./wexla-2.out"}, 2, "",
     "wexla-levels: ./wexla-2.out: is an input of this run"},
    {"3d_version", WEXLA3D_PATH, {"--version"}, 0, "wexla-3d 0.9.0\n", ""},
    {"3d_option_twice", WEXLA3D_PATH, {"--limit", "9000", "--nx", "20", "--limit", "8000"}, 2, "",
     "wexla-3d: command line: --limit given twice (\"9000\", then \"8000\"): it takes one value"},
    {"3d_pictures_one_file", WEXLA3D_PATH, {"--svg-wavefunction", "2", "--svg-spectrum", "./wavefunction-2.svg"}, 2,
     "", "wexla-3d: command line: --svg-spectrum \"./wavefunction-2.svg\" and --svg-wavefunction 2"},
    {"3d_picture_on_stdout", WEXLA3D_PATH, {"--svg-spectrum", "/dev/stdout"}, 2, "",
     "wexla-3d: command line: --svg-spectrum \"/dev/stdout\" is the standard output"},
    {"3d_range_beyond_the_surface", WEXLA3D_PATH, {"--r-max", "1e6"}, 2, "",
     "wexla-3d: command line: --r-max 1e+06: the surface is meant for Radau distances up to 6 bohr"},
    {"3d_range_without_the_well", WEXLA3D_PATH, {"--r-min", "0", "--r-max", "0.5"}, 2, "",
     "wexla-3d: command line: the radial range --r-min 0 to --r-max 0.5 bohr cannot hold the ground level"},
    {"3d_limit_above_the_cap", WEXLA3D_PATH, {"--limit", "1e9"}, 2, "",
     "wexla-3d: command line: --limit 1e+09: its levels would lie above the potential's cap"},
    {"3d_limit_quoted_short", WEXLA3D_PATH, {"--limit", "1e300", "--svg-wavefunction", "999"}, 2, "",
     "wexla-3d: command line: --limit 1e+300: its levels would lie above"},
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
