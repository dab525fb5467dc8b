// Calls outside the documented limits are caught before they can write outside
// an array: by assert in debug builds (these tests), by a named stop where the
// routine has one (also in release builds).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "angular/angheg.h"
#include "angular/gauss_legendre.h"
#include "angular/gsleg.h"
#include "angular/legendre.h"
#include "angular/projection_bases.h"
#include "angular/recursion_ops.h"
#include "angular/wigner_d.h"
#include "common/fatal.h"

namespace wexla {
namespace {

// One row of the table below: `what` is printed when the expected death does not happen, and
// `call` is run by EXPECT_DEATH in a child process, so an abort there leaves the test itself
// running.
struct BadCall {
  const char* what;
  std::function<void()> call;
};

// Storage large enough for every call below, so that only the argument at fault
// is out of its limits.
struct Storage {
  // 400 values serve in turn as x, p, out and operand vectors; cases that need a short array take
  // a leading span of it.
  std::vector<double> v = std::vector<double>(400, 0.0);
  std::vector<double> xk = std::vector<double>(kBlocks * kBlockPoints, 0.0);
  // b and c are copied from a, so a has to stay declared ahead of them.
  std::vector<double> a = std::vector<double>(kBlockMatricesSize, 0.0), b = a, c = a;
  // Passes the full-size arrays, which leaves J, p and n as the only arguments that can break a
  // limit.
  void angheg_call(int J, int p, int n) {
    angheg(BlockPoints(xk), BlockMatrices(a), BlockMatrices(b), BlockMatrices(c), J, p, n);
  }
};

// Only where asserts are compiled in (the sanitizer build): a Release build has no such test.
#ifndef NDEBUG
TEST(Preconditions, DebugBuildsAssertOnEveryLimitLeftToTheCaller) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static Storage s;
  // clang-format off
  const BadCall calls[] = {
      {"sylm, negative order", [] { sylm(300, 3, -1, 0.3, s.v); }},
      {"sylm, p shorter than n + 1", [] { sylm(300, 3, 0, 0.3, std::span(s.v).first(3)); }},
      {"sylm, p shorter than 2 for n = 0", [] { sylm(300, 0, 0, 0.3, std::span(s.v).first(1)); }},
      {"nlp, table below degree 120", [] { nlp(100, 3, 0.3, s.v, 0); }},
      {"nlp, order 8", [] { nlp(120, 3, 0.3, s.v, 8); }},
      {"nlp, negative order", [] { nlp(120, 3, 0.3, s.v, -1); }},
      {"nlp, degree above 120", [] { nlp(120, 115, 0.3, s.v, 7); }},
      {"nlp, out shorter than n", [] { nlp(120, 5, 0.3, std::span(s.v).first(4), 0); }},
      {"gsleg, negative order", [] { int n = 3; gsleg(3, n, s.v, s.a, -1, s.b); }},
      {"gsleg, x shorter than n", [] { int n = 3; gsleg(3, n, std::span(s.v).first(2), s.a, 0, s.b); }},
      {"gsleg, t shorter than md x count", [] { int n = 3; gsleg(3, n, s.v, std::span(s.a).first(8), 0, s.b); }},
      {"angheg, J = 8", [] { s.angheg_call(8, 0, 2); }},
      {"angheg, n = 121", [] { s.angheg_call(1, 1, 121); }},
      {"angheg, n = 0", [] { s.angheg_call(1, 1, 0); }},
      {"angheg, degree J + n - 1 above 120", [] { s.angheg_call(7, 1, 115); }},
      {"angheg, xk without room for point n of block J",
       [] { angheg(BlockPoints(std::span(s.xk).first(9)), BlockMatrices(s.a), BlockMatrices(s.b), BlockMatrices(s.c),
                   1, 1, 2); }},
      {"angheg, block matrices too short",
       [] { angheg(BlockPoints(s.xk), BlockMatrices(std::span(s.a).first(1000)), BlockMatrices(s.b), BlockMatrices(s.c),
                   1, 1, 2); }},
      {"ProjectionBases, n = 0", [] { ProjectionBases(0, 3); }},
      {"ProjectionBases, degree kmax + n - 1 above 300", [] { ProjectionBases(30, 272); }},
      {"raising_coupling, k = J", [] { raising_coupling(ProjectionBases(3, 4), 2, 2, s.v); }},
      {"raising_coupling, k + 1 above kmax", [] { raising_coupling(ProjectionBases(3, 2), 5, 2, s.v); }},
      {"lowering_coupling, k = 0", [] { lowering_coupling(ProjectionBases(3, 4), 2, 0, s.v); }},
      {"lowering_coupling, out shorter than n^2",
       [] { lowering_coupling(ProjectionBases(3, 4), 2, 1, std::span(s.v).first(8)); }},
      {"point_functions, values shorter than n", [] { point_functions(ProjectionBases(3, 1), 1, 0.2, std::span(s.v).first(2)); }},
      {"wigner_d, d shorter than (2J + 1)^2", [] { wigner_d(2, 0.3, std::span(s.v).first(24)); }},
      {"wigner_d, J above 500", [] { wigner_d(501, 0.3, s.a); }},
      {"wigner_d_cos, x outside [-1, 1]", [] { wigner_d_cos(1, 1.5, s.v); }},
      {"gauss_legendre, q = 301", [] { gauss_legendre(301); }},
      {"sum3, vector shorter than n", [] { double r; sum3(5, std::span(s.v).first(4), s.v, s.v, 0.0, 0.0, r); }},
      {"part1, vector shorter than n", [] { part1(5, s.v, s.v, std::span(s.v).first(4), 1.0); }},
  };
  // clang-format on
  for (const auto& c : calls) EXPECT_DEATH(c.call(), "Assertion") << c.what;
}
#endif

// Only where asserts are compiled out (the Release build), which the assert on n would end first.
#ifdef NDEBUG
TEST(Preconditions, ReleaseBuildsReachTheStopOfGslegForTooManyAngularPoints) {
  Storage s;
  for (const auto& [n, line] : {std::pair{121, "STOP  md too small"}, std::pair{301, "STOP  legm too small"}}) {
    try {
      s.angheg_call(1, 1, n);
      ADD_FAILURE() << "no stop for n = " << n;
    } catch (const Fatal& f) {
      EXPECT_EQ(f.line(), line);
    }
    for (double v : s.xk) ASSERT_EQ(v, 0.0);
    for (double v : s.a) ASSERT_EQ(v, 0.0);
  }
}
#endif

}  // namespace
}  // namespace wexla
