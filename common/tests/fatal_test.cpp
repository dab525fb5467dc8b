/*
 * Checks what a failed run leaves behind: the line and status a Fatal carries, the status
 * run_program returns for it, and the state of the files on disk. Where a call should throw, a
 * FAIL() after it catches a plain return. The OutputFile tests use real paths, among them the
 * /dev/full device of Linux.
 */
#include "common/fatal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/output_file.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace wexla {
namespace {

TEST(Stop, LineKeepsTheMessageBlanksAndStatusIsOne) {
  try {
    stop("  FAIL");
    FAIL() << "stop returned";
  } catch (const Fatal& f) {
    // One blank after STOP separates, and the message's own two follow it, which makes three.
    EXPECT_EQ(f.line(), "STOP   FAIL");
    EXPECT_EQ(f.status(), 1);
  }
}

TEST(Stop, RunProgramReturnsTheStatusOfTheFatal) {
  EXPECT_EQ(run_program("t", [] { return 0; }), 0);
  // Without the written return type, a lambda that only throws would return void.
  EXPECT_EQ(run_program("t", []() -> int { stop(" not enough data"); }), kStopStatus);
  EXPECT_EQ(run_program("t", []() -> int { io_error("ck.dat", "cut short"); }), kIoStatus);
}

TEST(OutputFile, FullDiskIsReportedWithTheFileName) {
  try {
    // The device opens normally and refuses the bytes with ENOSPC; as the line is buffered, that
    // normally shows in close().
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

// A picture opened before the work and then not written: a file the open
// created goes, an earlier one keeps every byte.
TEST(OutputFile, AnAbandonedFileIsAsItWasBefore) {
  const testing::TempFolder folder;
  testing::write_file(folder.path("old.svg"), "earlier picture");
  {
    OutputFile old_file(folder.path("old.svg"), OutputFile::Mode::text, OutputFile::Start::keep);
    OutputFile new_file(folder.path("new.svg"), OutputFile::Mode::text, OutputFile::Start::keep);
    EXPECT_EQ(testing::read_file(folder.path("new.svg")), "");
    old_file.abandon();
    new_file.abandon();
  }
  EXPECT_EQ(testing::read_file(folder.path("old.svg")), "earlier picture");
  EXPECT_NE(::access(folder.path("new.svg").c_str(), F_OK), 0);
  // A run that ends before it replaces its outputs leaves none it created.
  {
    // new.svg is gone again by now, so this open creates it and the destructor must remove it.
    OutputFile created(folder.path("new.svg"), OutputFile::Mode::text, OutputFile::Start::keep);
    OutputFile earlier(folder.path("old.svg"), OutputFile::Mode::text, OutputFile::Start::keep);
  }
  EXPECT_NE(::access(folder.path("new.svg").c_str(), F_OK), 0);
  EXPECT_EQ(testing::read_file(folder.path("old.svg")), "earlier picture");
  // A file replaced and written is the new text only.
  OutputFile f(folder.path("old.svg"), OutputFile::Mode::text, OutputFile::Start::keep);
  // Without this the four bytes of "new\n" would land on the old text and leave "new\nier
  // picture".
  f.replace();
  f.line("new");
  f.close();
  EXPECT_EQ(testing::read_file(folder.path("old.svg")), "new\n");
}

}  // namespace
}  // namespace wexla
