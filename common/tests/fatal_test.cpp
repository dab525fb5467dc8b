#include "common/fatal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/output_file.h"

namespace wexla {
namespace {

TEST(Stop, LineKeepsTheMessageBlanksAndStatusIsOne) {
  try {
    stop("  FAIL");
    FAIL() << "stop returned";
  } catch (const Fatal& f) {
    EXPECT_EQ(f.line(), "STOP   FAIL");
    EXPECT_EQ(f.status(), 1);
  }
}

TEST(Stop, RunProgramReturnsTheStatusOfTheFatal) {
  EXPECT_EQ(run_program("t", [] { return 0; }), 0);
  EXPECT_EQ(run_program("t", []() -> int { stop(" not enough data"); }), kStopStatus);
  EXPECT_EQ(run_program("t", []() -> int { io_error("ck.dat", "cut short"); }), kIoStatus);
}

TEST(OutputFile, FullDiskIsReportedWithTheFileName) {
  try {
    OutputFile f("/dev/full");
    f.line("a line that cannot be stored");
    f.close();
    FAIL() << "no error on a full disk";
  } catch (const Fatal& e) {
    EXPECT_NE(e.line().find("/dev/full"), std::string::npos) << e.line();
    EXPECT_NE(e.line().find("No space left"), std::string::npos) << e.line();
    EXPECT_EQ(e.status(), kIoStatus);
  }
}

TEST(OutputFile, MissingFolderIsReportedAtOpen) {
  try {
    OutputFile f("/nonexistent-folder/wexla-1.out");
    FAIL() << "opened a file in a missing folder";
  } catch (const Fatal& e) {
    EXPECT_NE(e.line().find("/nonexistent-folder/wexla-1.out"), std::string::npos);
  }
}

}  // namespace
}  // namespace wexla
