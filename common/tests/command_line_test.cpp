#include "common/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fatal.h"

namespace wexla {
namespace {

// The line of the Fatal the call ends with, or "" when it returns.
std::string refusal(std::vector<const char*> args) {
  try {
    answer_command_line("wexla-2", args, "help\n");
  } catch (const Fatal& f) {
    EXPECT_EQ(f.status(), kIoStatus);
    return f.line();
  }
  return "";
}

TEST(CommandLine, NoArgumentsRunsTheProgram) {
  EXPECT_FALSE(answer_command_line("wexla-2", std::vector<const char*>{}, "help\n"));
}

TEST(CommandLine, AnythingButOneRequestIsRefusedWithTheUsageLine) {
  const struct {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"x"}, "command line: unknown argument \"x\"; usage: wexla-2 [--help | --version]"},
      {{"--version", "x"}, "command line: unexpected argument \"x\" after \"--version\"; usage: wexla-2"},
      {{"--help", "--help"}, "unexpected argument \"--help\" after \"--help\""},
      {{"-h"}, "unknown argument \"-h\""},
      {{"--help=yes"}, "unknown argument \"--help=yes\""},
      {{""}, "unknown argument \"\""},
      // Bytes a terminal would not show are escaped; a long argument is cut.
      {{"a\x1b[2Jb"}, "unknown argument \"a\\x1B[2Jb\""},
      {{"1234567890123456789012345678901234567890tail"}, "\"1234567890123456789012345678901234567890...\""},
  };
  for (const auto& c : cases) {
    const std::string line = refusal(c.args);
    EXPECT_NE(line.find(c.message), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace wexla
