// The wexla-1 program as a user runs it: in a folder, with its three files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "coefficients/reader.h"
#include "common/fatal.h"
#include "tests/support/child.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"
#include "wexla-1/run.h"
#include "wexla-1/step_output.h"

namespace wexla {
namespace {

using testing::lines_of;
using testing::Outcome;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// Runs the built program as a child process whose working folder is the given one, so that the
// tests can check its exit status, its streams and the files it leaves there. The fixture's tests
// share one full run and only read its folder; the second-run test adds a run over existing files,
// and the write-fault test blocks one file per run. The last test starts no child: it calls
// propagate directly on a four-point problem and checks the stop and both files.
Outcome run_in(const std::string& dir) {
  testing::ChildSetup setup;
  setup.dir = dir;
  return testing::run_child(WEXLA1_BIN, setup);
}

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// One complete run in an empty folder, shared by the tests that read its files.
class Wexla1Run : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // googletest builds a new fixture object for each test, so the shared run sits in static
    // members. folder_ points into *run_ and must not be used once run_ is deleted.
    run_ = new TempFolder;
    folder_ = &run_->dir();
    outcome_ = new Outcome(run_in(*folder_));
  }
  static void TearDownTestSuite() {
    delete outcome_;
    delete run_;
  }
  static TempFolder* run_;
  static const std::string* folder_;
  static Outcome* outcome_;
};
TempFolder* Wexla1Run::run_ = nullptr;
const std::string* Wexla1Run::folder_ = nullptr;
Outcome* Wexla1Run::outcome_ = nullptr;

TEST_F(Wexla1Run, EndsNormallyWritingOnlyItsFiles) {
  EXPECT_EQ(outcome_->status, 0) << outcome_->err;
  EXPECT_EQ(outcome_->err, "");
  EXPECT_EQ(outcome_->out, "") << "every line belongs in the log";
  struct stat st {};
  ASSERT_EQ(stat((*folder_ + "/check.dat").c_str(), &st), 0) << "check.dat created";
  EXPECT_EQ(st.st_size, 0);
}

TEST_F(Wexla1Run, LogHoldsThePhasesInOrder) {
  const std::vector<std::string> log = lines_of(read_file(*folder_ + "/wexla-1.out"));
  // The terms cover indexes 0, 1 to 404, 405 to 407, 408, and 409 to 10408. Each 202-line block
  // has 200 numbered lines, a dd line and a label line, so the second starts at 203 and ends at
  // 404.
  ASSERT_EQ(log.size(), 1u + 2 * 202 + 3 + 1 + 10000);
  EXPECT_EQ(log[0], " r1e,r2e=  0.0 0.0");
  for (const auto& [first, label] : {std::pair{1, "  xrad1 "}, std::pair{203, "  xrad2 "}}) {
    for (int i = 1; i <= 200; ++i) ASSERT_EQ(std::stoi(log[first + i - 1]), i) << "potential line " << i;
    EXPECT_TRUE(starts_with(log[first + 200], "  dd ")) << log[first + 200];
    EXPECT_TRUE(starts_with(log[first + 201], label)) << log[first + 201];
  }
  EXPECT_TRUE(starts_with(log[405], "   vmin= ")) << log[405];
  EXPECT_EQ(log[406], log[405]);
  double q1 = 0.0, q3 = 0.0;
  EXPECT_EQ(std::sscanf(log[407].c_str(), "%lf %lf", &q1, &q3), 2) << log[407];
  EXPECT_EQ(log[408], "  propagation begin");

  CoefficientReader ck(*folder_ + "/ck.dat");
  for (int k = 1; k <= 10000; ++k) {
    const auto r = ck.next();
    ASSERT_TRUE(r.has_value()) << "record " << k;
    ASSERT_EQ(r->k, k);
    ASSERT_EQ(log[408 + k], step_line(*r)) << "the log line of step " << k << " shows its record";
  }
  EXPECT_FALSE(ck.next().has_value());
}

TEST_F(Wexla1Run, CoefficientFileLayout) {
  const std::string ck = read_file(*folder_ + "/ck.dat");
  // 10000 records of 36 bytes: a 4-byte length of 28 (0x1c), 28 bytes of payload with k first, and
  // the length again. Bytes 32 to 39 therefore hold the closing length of record 1 and the opening
  // length of record 2.
  ASSERT_EQ(ck.size(), 360000u);
  EXPECT_EQ(ck.substr(0, 8), std::string("\x1c\0\0\0\x01\0\0\0", 8));
  EXPECT_EQ(ck.substr(32, 8), std::string("\x1c\0\0\0\x1c\0\0\0", 8));
  const LanczosRecord first = decode_payload(reinterpret_cast<const std::byte*>(ck.data() + 4));
  // For record 1 this is the sum of the components of the normalised start vector.
  EXPECT_EQ(first.sk, 0.9526825159210662);
}

// A second run replaces the log and the coefficients entirely and leaves an
// existing check.dat alone.
TEST_F(Wexla1Run, SecondRunReplacesItsOutputs) {
  const TempFolder second;
  const std::string& dir = second.dir();
  write_file(dir + "/wexla-1.out", std::string(800000, 'x') + "\n");
  // Longer than the 360000 bytes of a complete run, so a tail would remain if the file were
  // overwritten without being cut.
  write_file(dir + "/ck.dat", std::string(400000, '\x7f'));
  write_file(dir + "/check.dat", "left as it was\n");
  const Outcome o = run_in(dir);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(read_file(dir + "/wexla-1.out") == read_file(*folder_ + "/wexla-1.out"));
  EXPECT_TRUE(read_file(dir + "/ck.dat") == read_file(*folder_ + "/ck.dat"));
  EXPECT_EQ(read_file(dir + "/check.dat"), "left as it was\n");
}

// Files that cannot be written end the run with status 2 and a message naming
// the file, never with status 0.
TEST(Wexla1Faults, UnwritableFileIsReportedByName) {
  struct Case {
    const char* file;
    bool full_disk;  // else the name is taken by a folder
  };
  // /dev/full can be opened but refuses the bytes written to it, while a folder under the name
  // already defeats the opening. check.dat has only the second case because a run leaves it empty.
  for (const Case c : {Case{"wexla-1.out", true}, Case{"ck.dat", true}, Case{"wexla-1.out", false},
                       Case{"ck.dat", false}, Case{"check.dat", false}}) {
    SCOPED_TRACE(::testing::Message() << c.file << (c.full_disk ? " on a full disk" : " is a folder"));
    const TempFolder folder;
    const std::string& dir = folder.dir();
    const std::string path = dir + "/" + c.file;
    ASSERT_EQ(c.full_disk ? symlink("/dev/full", path.c_str()) : mkdir(path.c_str(), 0755), 0);
    const Outcome o = run_in(dir);
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(starts_with(o.err, std::string("wexla-1: ") + c.file + ": ")) << o.err;
  }
}

// A residual of norm 0.0 (here at step 2: H = diag(1, 1, 2, 2) on four points,
// start vector 0.5 at each) stops the run naming the step, after both files are
// closed: the records of steps 1 and 2 are complete and finite.
TEST(Wexla1Faults, ZeroResidualStopsNamingTheStepAndKeepsTheRecords) {
  // With both matrices zero only the potential acts, which makes H diagonal.
  const std::array<double, kMatrixSize> zero{};
  for (const Propagation p : {Propagation::fast, Propagation::plain}) {
    const TempFolder folder;
    const std::string& dir = folder.dir();
    auto area = std::make_unique<WorkArea>();
    auto previous = std::make_unique<GridVector>();
    const int points[4][2] = {{1, 1}, {70, 1}, {1, 70}, {35, 36}};
    for (int n = 0; n < 4; ++n) {
      area->vpot[grid_index(0, points[n][0], points[n][1])] = n < 2 ? 1.0 : 2.0;
      area->phi0[grid_index(0, points[n][0], points[n][1])] = 0.5;
    }
    {
      OutputFile log(dir + "/wexla-1.out");
      CoefficientWriter ck(dir + "/ck.dat");
      try {
        propagate(zero, zero, p, *area, *previous, log, ck, "ck.dat");
        ADD_FAILURE() << "no stop";
      } catch (const Fatal& f) {
        EXPECT_EQ(f.status(), kStopStatus);
        EXPECT_EQ(f.line(),
                  "STOP  residual of Lanczos step 2 has norm 0.0 (invariant subspace reached), cannot normalise; "
                  "ck.dat holds the records of steps 1 to 2");
      }
    }
    // Step 1: the diagonal value is 0.25 (1 + 1 + 2 + 2) = 1.5, the residual is -0.25, -0.25,
    // 0.25, 0.25 with norm 0.5, and the start components sum to 2.0. Step 2 works on -0.5, -0.5,
    // 0.5, 0.5, whose sum is 0: the diagonal value is again 1.5, and taking off 0.5 times the
    // first vector leaves exactly 0.0, since all these numbers are exact in binary.
    EXPECT_EQ(lines_of(read_file(dir + "/wexla-1.out")),
              (std::vector<std::string>{step_line({1, 1.5, 0.5, 2.0}), step_line({2, 1.5, 0.0, 0.0})}));
    const auto r1 = encode({1, 1.5, 0.5, 2.0});
    const auto r2 = encode({2, 1.5, 0.0, 0.0});
    std::string expected(reinterpret_cast<const char*>(r1.data()), r1.size());
    expected.append(reinterpret_cast<const char*>(r2.data()), r2.size());
    EXPECT_TRUE(read_file(dir + "/ck.dat") == expected);
  }
}

}  // namespace
}  // namespace wexla
