// The run of wexla-2 through its entry function, on "ck.dat" files written in a
// temporary folder.
#include "wexla-2/run.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "coefficients/reader.h"
#include "common/fatal.h"
#include "report/writer.h"
#include "wexla-2/load_coefficients.h"
#include "wexla-2/prompt.h"
#include "wexla-2/rst1nx.h"
#include "wexla-2/tests/lanczos_like.h"
#include "wexla-2/tests/run_folder.h"

namespace wexla {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Outcome {
  int status = 0;
  std::string error, prompt, warnings;
  std::vector<std::string> report;
};

class SpectrumRun : public ::testing::Test {
protected:
  Outcome run(const std::string& input) {
    arrays_ = std::make_unique<SpectrumArrays>();  // zero, as at program start
    std::istringstream in(input);
    std::ostringstream prompt, warnings;
    Outcome o;
    try {
      o.status =
          run_wexla2(*arrays_, in, prompt, warnings, nullptr, {folder.path("wexla-2.out"), folder.path("ck.dat")});
    } catch (const Fatal& f) {
      o.status = f.status();
      o.error = f.line();
    }
    o.prompt = prompt.str();
    o.warnings = warnings.str();
    o.report = folder.lines("wexla-2.out");
    return o;
  }

  // The report expected for the matrix d, e (e(k) couples k-1 and k) and sk
  // vector w, computed here from the arrays directly.
  static std::vector<std::string> expected_report(std::vector<double> d, std::vector<double> e, std::vector<double> w) {
    const int n = static_cast<int>(d.size());
    std::vector<double> z(3 * n, 0.0);
    for (int i = 0; i < n; ++i) z[2 * n + i] = w[i];
    const int ierr = rst1nx(n, n, d, e, 1, 1, ColMajorView<double>(std::span<double>(z), n));
    std::vector<std::string> lines = {kl_line(n), completion_line(n, ierr)};
    for (int i = 1; i <= n; ++i)
      lines.push_back(level_line(i, d[i - 1] * 219474.64, z[i - 1], z[n + i - 1], z[2 * n + i - 1]));
    return lines;
  }

  testing::SpectrumFolder folder;
  std::unique_ptr<SpectrumArrays> arrays_;
};

TEST_F(SpectrumRun, OneStep) {
  folder.write_records({{1, 0.02, 0.75, 0.9526825159210662}});
  const auto o = run("1\n");
  EXPECT_EQ(o.status, 0) << o.error;
  EXPECT_EQ(o.prompt, std::string(kPrompt) + "\n");
  EXPECT_EQ(kPrompt, "   kl (the Lanczos steps) =?");
  ASSERT_EQ(o.report.size(), 3u);
  EXPECT_EQ(o.report[0], "   kl=           1");
  EXPECT_EQ(o.report[1], " kl,ierr=           1           0");
  EXPECT_EQ(o.report[2], level_line(1, 0.02 * 219474.64, 1.0, 1.0, 0.9526825159210662));
  EXPECT_EQ(o.warnings, "");
  // The beta of the last step has no influence.
  folder.write_records({{1, 0.02, -1e300, 0.9526825159210662}});
  EXPECT_EQ(run("1\n").report, o.report);
}

TEST_F(SpectrumRun, ZeroStepsReadsNothing) {
  folder.write_bytes("ck.dat", "not a coefficient file");
  for (const char* input : {"0\n", "-7\n", "-2147483648\n"}) {
    const auto o = run(input);
    EXPECT_EQ(o.status, 0) << o.error;
    const std::string kl = input[0] == '0' ? "          0" : input[1] == '7' ? "         -7" : "-2147483648";
    EXPECT_EQ(o.report, (std::vector<std::string>{"   kl= " + kl, " kl,ierr= " + kl + "           0"}));
  }
}

TEST_F(SpectrumRun, ReadsExactlyKlRecordsFromTheStart) {
  const auto t = testing::lanczos_on_diagonal({-1, 0.5, 2, 3, 7, 11}, 5, 8);
  std::vector<LanczosRecord> records;
  for (int k = 1; k <= 5; ++k) records.push_back({k, t.d[k - 1], k < 5 ? t.e[k] : 0.3, t.w[k - 1]});
  folder.write_records(records);
  const auto expected = expected_report(t.d, t.e, t.w);
  const auto o = run("5\n");
  EXPECT_EQ(o.status, 0) << o.error;
  EXPECT_EQ(o.report, expected);
  // Records after the kl-th are not read, whatever they hold.
  std::string bytes;
  for (const auto& r : records) bytes += testing::record_bytes(r);
  folder.write_bytes("ck.dat", bytes + "\x10\x00\x00\x00 damaged");
  EXPECT_EQ(run("5\n").report, expected);
  // One record fewer than kl: the stop, with line 1 only.
  records.pop_back();
  folder.write_records(records);
  const auto short_run = run("5\n");
  EXPECT_EQ(short_run.status, kStopStatus);
  EXPECT_EQ(short_run.error, "STOP  not enough data");
  EXPECT_EQ(short_run.report, (std::vector<std::string>{"   kl=           5"}));
}

TEST_F(SpectrumRun, RecordsLandAtTheirOwnStepNumber) {
  // File order 3, 1, 2: the same report as 1, 2, 3.
  folder.write_records({{3, 0.3, 0.9, -3}, {1, 0.1, 0.01, -1}, {2, 0.2, 0.02, -2}});
  EXPECT_EQ(run("3\n").report, expected_report({0.1, 0.2, 0.3}, {0, 0.01, 0.02}, {-1, -2, -3}));
  // Records only out of order are fine, at any kl that the first records cover.
  folder.write_records({{2, 0.2, 0.02, -2}, {1, 0.1, 0.01, -1}, {3, 0.3, 0.9, -3}});
  EXPECT_EQ(run("2\n").report, expected_report({0.1, 0.2}, {0, 0.01}, {-1, -2}));
}

// The first kl records must hold each step 1..kl once: a record removed, or one
// repeated in place of the next, would leave a row of zeros or lose one.
TEST_F(SpectrumRun, StepsNotEachPresentOnceAreRefusedNamingTheStep) {
  struct Case {
    const char* what;
    std::vector<LanczosRecord> records;
    const char* input;
    std::string message;  // after "<ck.dat>: "
  };
  // clang-format off
  const Case cases[] = {
      {"record 2 removed", {{1, 0.1, 0.01, -1}, {3, 0.3, 0.03, -3}, {4, 0.4, 0.04, -4}}, "3\n",
       "record 3: step number k = 4, expected 1 to 3 (kl); the first 3 records do not hold each step 1 to 3 once: "
       "step 2 is missing"},
      {"step 1 twice, step 3 never", {{1, 0.1, 0.01, -1}, {2, 0.2, 0.02, -2}, {1, 0.5, 0.05, -5}}, "3\n",
       "the first 3 records do not hold each step 1 to 3 once: step 3 is missing, step 1 is repeated "
       "(records 1 and 3)"},
      {"record 2 repeated in place of 3",
       {{1, 0.1, 0.01, -1}, {2, 0.2, 0.02, -2}, {2, 0.2, 0.02, -2}, {4, 0.4, 0.04, -4}}, "4\n",
       "the first 4 records do not hold each step 1 to 4 once: step 3 is missing, step 2 is repeated "
       "(records 2 and 3)"},
  };
  // clang-format on
  for (const Case& c : cases) {
    folder.write_records(c.records);
    const auto o = run(c.input);
    EXPECT_EQ(o.status, kIoStatus) << c.what;
    EXPECT_EQ(o.error.rfind(folder.path("ck.dat") + ": ", 0), 0u) << c.what << ": " << o.error;
    EXPECT_NE(o.error.find(c.message), std::string::npos) << c.what << ": " << o.error;
    EXPECT_EQ(o.report, (std::vector<std::string>{kl_line(std::stoi(c.input))})) << c.what;
  }
}

TEST_F(SpectrumRun, StepNumberOutsideTheArraysIsRefused) {
  for (const int k : {0, -1, 131073, INT_MAX, INT_MIN}) {
    folder.write_records({{1, 0.1, 0.01, 1}, {k, 0.2, 0.02, 2}});
    const auto o = run("2\n");
    EXPECT_EQ(o.status, kIoStatus);
    EXPECT_EQ(o.error, folder.path("ck.dat") + ": record 2: step number k = " + std::to_string(k) +
                           ", expected 1 to 2 (kl); the first 2 records do not hold each step 1 to 2 once: step 2 "
                           "is missing");
    EXPECT_EQ(o.report.size(), 1u);
  }
}

// The beta of the step in the last row of the arrays has no slot (it would be
// subdiag(rows + 1)): the load drops it and writes nothing beyond the arrays.
TEST_F(SpectrumRun, BetaOfTheLastRowIsDropped) {
  folder.write_records({{3, 0.25, 99.0, 3.0}, {1, 0.5, 0.125, 1.0}, {2, 0.75, 0.0625, 2.0}});
  std::vector<double> storage(2 + 3 + 2 + 9 + 3 + 2, -7.0);  // guards around every array
  const std::span<double> all(storage);
  const std::span<double> diag = all.subspan(1, 3), subdiag = all.subspan(5, 3), z = all.subspan(9, 9);
  std::vector<std::int32_t> record_of(3);
  CoefficientReader reader(folder.path("ck.dat"));
  load_coefficients(reader, 3, diag, subdiag, ColMajorView<double>(z, 3), record_of);
  EXPECT_EQ(std::vector<double>(diag.begin(), diag.end()), (std::vector<double>{0.5, 0.75, 0.25}));
  EXPECT_EQ(std::vector<double>(subdiag.begin(), subdiag.end()), (std::vector<double>{-7.0, 0.125, 0.0625}));
  EXPECT_EQ(std::vector<double>(z.begin() + 6, z.end()), (std::vector<double>{1.0, 2.0, 3.0}));
  for (const double x : {storage[0], storage[4], storage[8], storage[18], storage[19], storage[20]}) {
    EXPECT_EQ(x, -7.0);
  }
  for (int i = 0; i < 6; ++i) EXPECT_EQ(z[i], -7.0) << i;
}

TEST_F(SpectrumRun, DamagedFileIsAnInputErrorNamingRecordAndOffset) {
  const std::string good = testing::record_bytes({1, 0.1, 0.01, 1});
  const std::string second = testing::record_bytes({2, 0.2, 0.02, 2});
  struct Case {
    const char* what;
    std::string bytes, message_part;
  };
  const Case cases[] = {
      {"cut inside a record", good + second.substr(0, 20), "record 2 at byte 36"},
      {"damaged length word", good + std::string("\x40\x42\x0f\x00", 4) + second.substr(4),
       "record 2 at byte 36: length word 1000000"},
      {"payload shorter than 28",
       good + std::string("\x14\0\0\0", 4) + second.substr(4, 20) + std::string("\x14\0\0\0", 4),
       "record 2 at byte 36: length word 20"},
      {"closing length differs", good + second.substr(0, 32) + std::string("\x1d\0\0\0", 4), "record 2 at byte 36"},
  };
  for (const auto& c : cases) {
    folder.write_bytes("ck.dat", c.bytes);
    const auto o = run("2\n");
    EXPECT_EQ(o.status, kIoStatus) << c.what;
    EXPECT_NE(o.error.find(c.message_part), std::string::npos) << c.what << ": " << o.error;
    EXPECT_EQ(o.report.size(), 1u) << c.what;
  }
}

TEST_F(SpectrumRun, MissingCoefficientFileIsCreatedAndReadsAsEmpty) {
  const auto o = run("1\n");
  EXPECT_EQ(o.error, "STOP  not enough data");
  EXPECT_TRUE(std::filesystem::exists(folder.path("ck.dat")));
  EXPECT_EQ(o.report, (std::vector<std::string>{"   kl=           1"}));
  // The largest kl is accepted (and meets the end of the empty file).
  EXPECT_EQ(run("131072\n").error, "STOP  not enough data");
}

TEST_F(SpectrumRun, KlAboveTheCapacityIsRefusedBeforeAnythingIsRead) {
  folder.write_bytes("ck.dat", "damaged");
  folder.write_bytes("wexla-2.out", "earlier report\n");
  for (const char* input : {"131073\n", "2147483647\n"}) {
    const auto o = run(input);
    EXPECT_EQ(o.status, kIoStatus);
    EXPECT_EQ(o.error.rfind("standard input: kl = ", 0), 0u) << o.error;
    EXPECT_NE(o.error.find("capacity of 131072"), std::string::npos) << o.error;
    EXPECT_EQ(o.report, (std::vector<std::string>{"earlier report"}));
  }
}

// The report is replaced when its first line is written: a run that ends before
// that (no usable kl) leaves the earlier report as it was.
TEST_F(SpectrumRun, EarlierReportIsReplacedOnlyByLineOne) {
  folder.write_records({{1, 0.5, 0.0, 1.0}});
  folder.write_bytes("wexla-2.out", "earlier report\nsecond line\n");
  const auto bad = run("many\n");
  EXPECT_EQ(bad.status, kIoStatus);
  EXPECT_NE(bad.error.find("\"many\""), std::string::npos) << bad.error;
  EXPECT_EQ(bad.report, (std::vector<std::string>{"earlier report", "second line"}));
  EXPECT_EQ(run("1\n").report.size(), 3u);
}

TEST_F(SpectrumRun, ReportThatCannotBeWrittenIsAnInputOutputError) {
  std::filesystem::create_directory(folder.path("wexla-2.out"));
  const auto o = run("1\n");
  EXPECT_EQ(o.status, kIoStatus);
  EXPECT_EQ(o.error.rfind(folder.path("wexla-2.out") + ": ", 0), 0u) << o.error;
  // A full disk is found at the latest when the report is closed.
  folder.write_records({{1, 0.5, 0.0, 1.0}});
  std::istringstream in("1\n");
  std::ostringstream prompt, warnings;
  try {
    run_wexla2(*arrays_, in, prompt, warnings, nullptr, {"/dev/full", folder.path("ck.dat")});
    ADD_FAILURE() << "a report on a full disk was taken for written";
  } catch (const Fatal& f) {
    EXPECT_EQ(f.status(), kIoStatus);
    EXPECT_EQ(f.line().rfind("/dev/full: ", 0), 0u) << f.line();
  }
}

TEST_F(SpectrumRun, NonNumbersInTheFileGiveACompleteReportAndWarnings) {
  folder.write_records({{1, 0.1, 0.01, 1}, {2, 0.2, kNaN, 2}, {3, 0.3, 0.03, 3}, {4, 0.4, 0.0, 4}});
  const auto o = run("4\n");
  EXPECT_EQ(o.status, 0) << o.error;
  EXPECT_EQ(o.report.size(), 6u);
  // One warning line, naming how many level lines hold no number and the first.
  const std::string expected = "wexla-2: warning: 4 of 4 level lines of " + folder.path("wexla-2.out") +
                               " hold an energy that is not a finite number, the first line 1 (nan); " +
                               folder.path("ck.dat") + " may hold non-numbers\n";
  EXPECT_EQ(o.warnings, expected);
  for (std::size_t i = 2; i < o.report.size(); ++i) EXPECT_NE(o.report[i].find("NaN"), std::string::npos) << i;
}

// Numbers too wide for their field are written as the format defines, as
// asterisks, and named in one warning: how many lines, the first.
TEST_F(SpectrumRun, LevelLinesWithAsterisksAreNamed) {
  struct Case {
    const char* what;
    std::vector<LanczosRecord> records;
    std::string warning;  // after "wexla-2: warning: "
  };
  const Case cases[] = {
      {"alternating 1e5", {{1, 1e5, 1, 1}, {2, -1e5, 1, 1}, {3, 1e5, 1, 1}, {4, -1e5, 1, 1}}, "4 of 4 level lines of "},
      {"1e300", {{1, 1e300, 1e300, 1}, {2, 1e300, 1e300, 1}, {3, 1e300, 1e300, 1}}, "3 of 3 level lines of "},
      {"one level too high", {{1, 0.02, 0.001, 1}, {2, 50.0, 0.0, 1}}, "1 of 2 level lines of "},
  };
  for (const Case& c : cases) {
    folder.write_records(c.records);
    const auto o = run(std::to_string(c.records.size()) + "\n");
    EXPECT_EQ(o.status, 0) << c.what << ": " << o.error;
    ASSERT_EQ(o.report.size(), c.records.size() + 2) << c.what;
    std::size_t first = 0;
    for (std::size_t i = o.report.size(); i-- > 2;) {
      if (o.report[i].find("********************") != std::string::npos) first = i - 1;
    }
    ASSERT_GT(first, 0u) << c.what;
    EXPECT_NE(o.warnings.find("wexla-2: warning: " + c.warning + folder.path("wexla-2.out") +
                              " hold a number too wide for its field, written as asterisks, the first level line " +
                              std::to_string(first) + " "),
              std::string::npos)
        << c.what << ": " << o.warnings;
  }
}

// Whatever the payloads hold, the run ends with a report or an error. Every
// fifth trial sets the top byte of the step number of record 1 to 0x80: k is
// then near -2^31, and the run must refuse it before any other record counts.
TEST_F(SpectrumRun, RandomPayloadsEndWithAReportOrAnError) {
  testing::Lcg rng(2024);
  for (int trial = 0; trial < 20; ++trial) {
    const bool far_out = trial % 5 == 4;
    std::string bytes;
    for (int r = 0; r < 30; ++r) {
      std::string rec = testing::record_bytes({1 + static_cast<int>(rng.next() * 30), 0, 0, 0});
      // Through unsigned char: a double above 127 does not fit a char.
      for (int b = 8; b < 32; ++b) rec[b] = static_cast<char>(static_cast<unsigned char>(rng.next() * 256));
      if (far_out && r == 0) rec[7] = static_cast<char>(0x80);  // k = -2^31 + (1..30)
      bytes += rec;
    }
    folder.write_bytes("ck.dat", bytes);
    const auto o = run("30\n");
    EXPECT_TRUE((o.status == 0 && o.report.size() == 32u) || (o.status == kIoStatus && o.report.size() == 1u))
        << "trial " << trial << ": status " << o.status << " " << o.error;
    if (far_out) {
      EXPECT_EQ(o.status, kIoStatus) << "trial " << trial;
      EXPECT_NE(o.error.find("ck.dat: record 1: step number k = -21474836"), std::string::npos)
          << "trial " << trial << ": " << o.error;
    }
  }
}

}  // namespace
}  // namespace wexla

namespace wexla {
namespace {

// Coefficients far below the normal range (whole numbers times 2^-1050, most
// of them subnormal) are diagonalised as their copy scaled up to whole numbers:
// every value converges, the eigenvector rows are the same bits and the
// energies are those of the copy scaled back, each rounded once. Unscaled, the
// absolute precision of subnormal arithmetic keeps most values from
// converging.
TEST_F(SpectrumRun, TinyCoefficientsGiveTheSpectrumOfTheirScaledCopy) {
  constexpr int n = 60;
  constexpr int shift = 1050;
  std::vector<LanczosRecord> tiny, whole;
  std::vector<double> d(n), e(n, 0.0), w(n);
  for (int k = 1; k <= n; ++k) {
    const double alpha = 3.0 + (k * 37 % 11);
    const double beta = 1.0 + (k * 5 % 7);
    const double sk = 1.0 / k;
    tiny.push_back({k, std::ldexp(alpha, -shift), std::ldexp(beta, -shift), sk});
    d[k - 1] = alpha;
    if (k < n) e[k] = beta;
    w[k - 1] = sk;
  }
  folder.write_records(tiny);
  const auto o = run(std::to_string(n) + "\n");
  ASSERT_EQ(o.status, 0) << o.error;
  EXPECT_EQ(o.warnings, "");
  std::vector<double> z(3 * n, 0.0);
  for (int i = 0; i < n; ++i) z[2 * n + i] = w[i];
  ASSERT_EQ(rst1nx(n, n, d, e, 1, 1, ColMajorView<double>(std::span<double>(z), n)), 0);
  ASSERT_EQ(o.report.size(), static_cast<std::size_t>(n + 2));
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(arrays_->diag[i - 1], std::ldexp(d[i - 1], -shift) * 219474.64) << "eigenvalue " << i;
    const std::string expected = level_line(i, 0.0, z[i - 1], z[n + i - 1], z[2 * n + i - 1]);
    EXPECT_EQ(o.report[i + 1].substr(27), expected.substr(27)) << "eigenvector row " << i;
  }
}

}  // namespace
}  // namespace wexla
