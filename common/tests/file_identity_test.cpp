#include "common/file_identity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/fatal.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir_test.h"

namespace wexla {
namespace {

class FileIdentityTest : public testing::TempDirTest {};

// Pairs of spellings in a folder holding "old.svg", a hard link "hard.svg"
// to it, a symbolic link "soft.svg" to it, a dangling link "later.svg" to
// "new.svg" and a subfolder "sub".
TEST_F(FileIdentityTest, OneFileWhateverItsSpelling) {
  testing::write_file(path("old.svg"), "earlier picture");
  ASSERT_EQ(::link(path("old.svg").c_str(), path("hard.svg").c_str()), 0);
  ASSERT_EQ(::symlink("old.svg", path("soft.svg").c_str()), 0);
  ASSERT_EQ(::symlink("new.svg", path("later.svg").c_str()), 0);
  ASSERT_EQ(::mkdir(path("sub").c_str(), 0755), 0);
  const std::string d = dir();
  const struct {
    std::string a, b;
    bool one_file;
  } cases[] = {
      {d + "/old.svg", d + "/./old.svg", true},
      {d + "/old.svg", d + "/sub/../old.svg", true},
      {d + "/old.svg", d + "/hard.svg", true},
      {d + "/old.svg", d + "/soft.svg", true},
      {d + "/new.svg", d + "/./new.svg", true},  // neither exists yet
      {d + "/new.svg", d + "/sub/../new.svg", true},
      {d + "/new.svg", d + "/later.svg", true},  // the link creates new.svg
      {d + "/new.svg", d + "/sub/new.svg", false},
      {d + "/old.svg", d + "/new.svg", false},
      {d + "/no-folder/a.svg", d + "/no-folder/./a.svg", true},
      {"wexla-not-here.svg", "./wexla-not-here.svg", true},
      {"/dev/null", "/dev/null", false},  // a device keeps nothing to spoil
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(FileIdentity::of_path(c.a).collides_with(FileIdentity::of_path(c.b)), c.one_file);
    EXPECT_EQ(FileIdentity::of_path(c.b).collides_with(FileIdentity::of_path(c.a)), c.one_file);
  }
}

std::string refusal(const std::vector<NamedOutput>& outputs) {
  try {
    refuse_shared_outputs(outputs);
  } catch (const Fatal& f) {
    EXPECT_EQ(f.status(), kIoStatus);
    return f.line();
  }
  return "";
}

TEST_F(FileIdentityTest, SharedOutputsAreRefusedNamingBoth) {
  const std::string a = path("a.svg");
  const std::string dot_a = dir() + "/./a.svg";
  EXPECT_EQ(refusal({{"--svg-spectrum", a}, {"--svg-wavefunction 1", path("b.svg")}}), "");
  EXPECT_EQ(refusal({{"--svg-spectrum", a}, {"--svg-wavefunction 1", path("b.svg")}, {"--svg-wavefunction 2", dot_a}}),
            "command line: --svg-spectrum \"" + a + "\" and --svg-wavefunction 2 \"" + dot_a +
                "\" are one file: each output needs its own (see --help)");
  EXPECT_EQ(refusal({{"--svg-spectrum", "/dev/null"}, {"--svg-convergence", "/dev/null"}}), "");
}

// The test's standard output is a pipe or a file under the test runner (or a
// terminal): a picture there would run into the program's table.
TEST_F(FileIdentityTest, AnOutputOnTheStandardOutputIsRefused) {
  if (FileIdentity::of_descriptor(STDOUT_FILENO).collides_with(FileIdentity::of_path("/dev/null"))) {
    GTEST_SKIP() << "standard output is the null device";
  }
  for (const char* name : {"/dev/stdout", "/proc/self/fd/1"}) {
    EXPECT_EQ(refusal({{"--svg-spectrum", name}}),
              std::string("command line: --svg-spectrum \"") + name +
                  "\" is the standard output, where the program's text goes: name another file (see --help)");
  }
}

}  // namespace
}  // namespace wexla
