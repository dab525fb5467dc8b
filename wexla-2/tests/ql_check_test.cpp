// The lines wexla-2 writes about level lines that may not be what they seem:
// values QL gave up on, checked by Sturm bisection against the same matrix.
#include "wexla-2/ql_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "potential/constants.h"

namespace wexla {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A matrix of 40 rows with well separated eigenvalues, and those eigenvalues
// bisected to full precision.
struct Problem {
  std::vector<double> alpha, beta;
  std::vector<double> eigenvalues;
};

Problem problem(int n = 40) {
  Problem p;
  for (int i = 0; i < n; ++i) {
    p.alpha.push_back(0.01 * (i + 1) + 0.0003 * i * i);
    if (i + 1 < n) p.beta.push_back(0.002 + 0.0001 * (i % 7));
  }
  const SturmMatrix t(p.alpha, p.beta);
  for (int i = 1; i <= n; ++i) p.eigenvalues.push_back(t.eigenvalue(n, i));
  return p;
}

TEST(QlCheck, ValuesQlGaveUpOnAreCheckedAgainstTheMatrix) {
  const Problem p = problem();
  const SturmMatrix t(p.alpha, p.beta);
  const double tol_cm1 = 1e4 * std::numeric_limits<double>::epsilon() * t.norm() * kAutocm;
  struct Case {
    const char* what;
    std::vector<int> flagged;        // level lines QL gave up on
    std::vector<double> shift;       // added to their values, hartree
    std::vector<std::string> parts;  // in the line, in this order
    std::vector<std::string> absent;
  };
  // clang-format off
  const Case cases[] = {
      {"copies of true eigenvalues", {3, 17}, {0.0, 2e-15},
       {"wexla-2: 2 of 40 eigenvalues did not converge in 30 QL iterations, at level lines 3 (", " cm-1), 17 (",
        " of wexla-2.out: each is within ", " cm-1 of an eigenvalue of the Lanczos matrix (Sturm bisection, distance "
        "in brackets), so these lines hold good values"},
       {"warning", "wrong"}},
      {"one wrong value", {5, 9}, {0.0, 1e-4},
       {"wexla-2: warning: 2 of 40 eigenvalues did not converge", "level lines 5 (", "9 (2.2e+01 cm-1)",
        ": 1 of them is wrong, not within ", " cm-1 of any eigenvalue of the Lanczos matrix (Sturm bisection): line 9"},
       {"good values"}},
      {"a value between two eigenvalues", {12}, {-3e-3},
       {"wexla-2: warning: 1 of 40 eigenvalues did not converge in 30 QL iterations, at level line 12 (",
        "1 of them is wrong"},
       {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::vector<double> values = p.eigenvalues;
    std::vector<char> flags(values.size(), 0);
    for (std::size_t j = 0; j < c.flagged.size(); ++j) {
      values[c.flagged[j] - 1] += c.shift[j];
      flags[c.flagged[j] - 1] = 1;
    }
    bool raw[40];
    for (int i = 0; i < 40; ++i) raw[i] = flags[i] != 0;
    const std::string line = unconverged_summary(t, values, std::span<const bool>(raw, 40), "wexla-2.out");
    std::size_t at = 0;
    for (const std::string& part : c.parts) {
      const std::size_t found = line.find(part, at);
      EXPECT_NE(found, std::string::npos) << c.what << ": \"" << part << "\" in " << line;
      if (found != std::string::npos) at = found + part.size();
    }
    for (const std::string& part : c.absent) EXPECT_EQ(line.find(part), std::string::npos) << c.what << ": " << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << c.what;
  }
  EXPECT_GT(tol_cm1, 1e-9);
  EXPECT_LT(tol_cm1, 1e-4);
}

TEST(QlCheck, NothingToSayGivesNoLine) {
  const Problem p = problem();
  const SturmMatrix t(p.alpha, p.beta);
  bool none[40] = {};
  EXPECT_EQ(unconverged_summary(t, p.eigenvalues, std::span<const bool>(none, 40), "r"), "");
  // A value that is not a finite number is left to the line about non-numbers.
  std::vector<double> values = p.eigenvalues;
  values[4] = kNaN;
  bool one[40] = {};
  one[4] = true;
  EXPECT_EQ(unconverged_summary(t, values, std::span<const bool>(one, 40), "r"), "");
  std::vector<double> cm1(values.size());
  for (std::size_t i = 0; i < cm1.size(); ++i) cm1[i] = values[i] * kAutocm;
  EXPECT_EQ(non_finite_summary(p.eigenvalues, "r", "ck"), "");
  EXPECT_EQ(non_finite_summary(cm1, "r", "ck"),
            "wexla-2: warning: 1 of 40 level lines of r hold an energy that is not a finite number, the first line 5 "
            "(nan); ck may hold non-numbers");
  EXPECT_EQ(overflow_summary({}, 40, "r"), "");
  EXPECT_EQ(overflow_summary({3, 38}, 40, "r")
                .rfind("wexla-2: warning: 3 of 40 level lines of r hold a number too wide "
                       "for its field, written as asterisks, the first level line 38 (",
                       0),
            0u);
}

// Many values: the first 20 are listed with their distance, the rest counted;
// a matrix whose bounds are not finite cannot be counted with and is said so.
TEST(QlCheck, LongListsAndUncountableMatrices) {
  const Problem p = problem(60);
  const SturmMatrix t(p.alpha, p.beta);
  bool all[60];
  for (bool& f : all) f = true;
  const std::string line = unconverged_summary(t, p.eigenvalues, std::span<const bool>(all, 60), "r");
  EXPECT_NE(line.find("60 of 60 eigenvalues"), std::string::npos) << line;
  EXPECT_NE(line.find(", 20 ("), std::string::npos) << line;
  EXPECT_EQ(line.find(", 21 ("), std::string::npos) << line;
  EXPECT_NE(line.find(" and 40 more of r: each is within "), std::string::npos) << line;

  std::vector<double> alpha = {1e308, -1e308, 1.0};
  const std::vector<double> beta = {1e308, 1.0};
  const SturmMatrix huge(alpha, beta);
  const double values[] = {0.5, 1.0, 2.0};
  const bool flags[] = {false, true, false};
  const std::string h = unconverged_summary(huge, values, flags, "r");
  EXPECT_NE(h.find("wexla-2: warning: 1 of 3 eigenvalues did not converge in 30 QL iterations, at level line 2 of r: "
                   "not checked"),
            std::string::npos)
      << h;
  EXPECT_EQ(h.find("nan"), std::string::npos) << h;
}

// Entries near underflow: the counts cannot resolve below their pivot floor,
// so values within it of the spectrum are good, not wrong.
TEST(QlCheck, SubnormalMatricesAreJudgedAtTheResolutionOfTheCounts) {
  const std::vector<double> alpha(10, 1e-310), beta(9, 1e-310);
  const SturmMatrix t(alpha, beta);
  for (const double value : {0.0, 1e-310, -1e-310, 3e-310}) {
    const std::vector<double> values(10, value);
    bool all[10];
    for (bool& f : all) f = true;
    const std::string line = unconverged_summary(t, values, std::span<const bool>(all, 10), "r");
    EXPECT_NE(line.find("so these lines hold good values"), std::string::npos) << value << ": " << line;
  }
  // A value far outside the spectrum is still wrong.
  const std::vector<double> far = {1e-300, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const bool first[10] = {true};
  EXPECT_NE(unconverged_summary(t, far, std::span<const bool>(first, 10), "r").find("1 of them is wrong"),
            std::string::npos);
}

}  // namespace
}  // namespace wexla
