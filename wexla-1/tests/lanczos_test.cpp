/*
 * Checks the fast and the plain Lanczos recursion against each other, against a directly applied
 * Hamiltonian and against a small problem solved by hand, then the text and the bytes written for
 * each step. The recursion tests run on heap copies of a prepared work area and gather the records
 * through a sink. Comparisons are bitwise or exact where both sides perform the same operations,
 * and use a tolerance only where the order of operations differs.
 */
#include "wexla-1/lanczos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "coefficients/record.h"
#include "test_data.h"
#include "wexla-1/step_output.h"

namespace wexla {
namespace {

using testing::Matrix;

// Keeps a copy of each record in order of arrival, so that record k of a run sits at index k - 1.
struct Collect final : StepSink {
  void step(const LanczosRecord& r) override { records.push_back(r); }
  std::vector<LanczosRecord> records;
};

using Recursion = LanczosEnd (*)(std::span<const double, kMatrixSize>, std::span<const double, kMatrixSize>, int,
                                 std::int32_t, WorkArea&, GridVector&, StepSink&);
struct Implementation {
  const char* name;
  Recursion run;
};
const Implementation kImplementations[] = {{"fast", lanczos}, {"plain", lanczos_plain}};

// A water-like problem: symmetric kinetic matrices, a capped positive potential,
// a random unit start vector in slot 0.
class LanczosTest : public ::testing::Test {
protected:
  // The potential is 0 at (30, 35) and grows with the squared distance until the cap: (70, 35)
  // gives 1e-4 * 1600 = 0.16, while (70, 70) would give 0.2825 and is cut to 0.18.
  void SetUp() override {
    t1 = testing::random_matrix(rng, 2e-3, true);
    t2 = testing::random_matrix(rng, 2e-3, true);
    for (int i = 1; i <= kGridPoints; ++i) {
      for (int j = 1; j <= kGridPoints; ++j) {
        area->vpot[grid_index(0, i, j)] = std::min(0.18, 1e-4 * ((i - 30) * (i - 30) + (j - 35) * (j - 35)));
      }
    }
    testing::normalised_slot0(area->phi0, rng);
  }
  // Fixed seed, and a new fixture for each test: every test starts from the same matrices and
  // start vector. Reordering the draws in SetUp changes the problem.
  std::mt19937_64 rng{7};
  Matrix t1, t2;
  std::unique_ptr<WorkArea> area = std::make_unique<WorkArea>();
};

TEST_F(LanczosTest, FastGivesTheBytesOfThePlainLoops) {
  constexpr std::int32_t nstep = 300;
  // Contents in the inactive slots 1..7, which neither recursion may touch.
  auto previous = std::make_unique<GridVector>();
  std::uniform_real_distribution<double> u(-9.0, 9.0);
  for (std::size_t e = 0; e < kGridVectorSize; ++e) {
    // The slot index runs fastest, so multiples of kSlots are the elements of slot 0, which keep
    // the prepared problem.
    if (e % kSlots == 0) continue;
    area->phi0[e] = u(rng);
    area->phi1[e] = u(rng);
    area->vpot[e] = u(rng);
    (*previous)[e] = u(rng);
  }
  // Each run overwrites its vectors, so both get their own copy and this one keeps the input for
  // the checks at the end.
  const auto before = std::make_unique<WorkArea>(*area);
  auto plain = std::make_unique<WorkArea>(*area);
  auto fast = std::make_unique<WorkArea>(*area);
  auto plain_a = std::make_unique<GridVector>(*previous);
  auto fast_a = std::make_unique<GridVector>(*previous);
  Collect from_plain, from_fast;
  const LanczosEnd p = lanczos_plain(t1, t2, 0, nstep, *plain, *plain_a, from_plain);
  const LanczosEnd f = lanczos(t1, t2, 0, nstep, *fast, *fast_a, from_fast);

  EXPECT_EQ(p.steps, nstep);
  EXPECT_FALSE(p.invariant);
  EXPECT_EQ(f.steps, nstep);
  EXPECT_FALSE(f.invariant);
  ASSERT_EQ(from_fast.records.size(), static_cast<std::size_t>(nstep));
  ASSERT_EQ(from_plain.records.size(), static_cast<std::size_t>(nstep));
  for (std::int32_t k = 1; k <= nstep; ++k) {
    const auto& a = from_plain.records[k - 1];
    const auto& b = from_fast.records[k - 1];
    ASSERT_EQ(a.k, k);
    // Comparing encoded records rather than doubles also shows a difference in the sign of a zero.
    ASSERT_EQ(encode(a), encode(b)) << "step " << k << ": alpha " << a.alpha << " / " << b.alpha;
  }
  // The vectors left behind: current, residual, previous; the other slots untouched.
  EXPECT_EQ(std::memcmp(plain.get(), fast.get(), sizeof(WorkArea)), 0);
  EXPECT_EQ(std::memcmp(plain_a.get(), fast_a.get(), sizeof(GridVector)), 0);
  // Agreement of the two runs would not show a slot that both overwrite alike, hence this
  // comparison with the input.
  for (std::size_t e = 0; e < kGridVectorSize; ++e) {
    if (e % kSlots == 0) continue;
    ASSERT_EQ(fast->phi0[e], before->phi0[e]);
    ASSERT_EQ(fast->phi1[e], before->phi1[e]);
    ASSERT_EQ(fast->vpot[e], before->vpot[e]);
    ASSERT_EQ((*fast_a)[e], (*previous)[e]);
  }
}

// Step 1: alpha is the expectation value of H in the start vector, the beta
// written with it is the norm of its residual, and the new vector is that
// residual normalised, orthogonal to the start vector.
TEST_F(LanczosTest, FirstStepCoefficients) {
  auto h = std::make_unique<WorkArea>(*area);
  hphi_plain(t1, t2, 0, *h);
  double expectation = 0.0;
  // The start vector has unit norm, so the sum needs no division by its square.
  for (std::size_t e = 0; e < kGridVectorSize; ++e) expectation += h->phi0[e] * h->phi1[e];

  for (const Implementation& impl : kImplementations) {
    SCOPED_TRACE(impl.name);
    auto run = std::make_unique<WorkArea>(*area);
    auto phi0a = std::make_unique<GridVector>();
    Collect out;
    impl.run(t1, t2, 0, 1, *run, *phi0a, out);
    ASSERT_EQ(out.records.size(), 1u);
    const LanczosRecord& r = out.records[0];
    EXPECT_NEAR(r.alpha, expectation, 1e-15);
    double ss = 0.0, overlap = 0.0, sum = 0.0;
    for (int i = 1; i <= kGridPoints; ++i) {
      for (int j = 1; j <= kGridPoints; ++j) {
        const std::size_t e = grid_index(0, i, j);
        // After the shift phi1 still holds the residual before normalisation, so beta can be
        // recomputed from it.
        ss += run->phi1[e] * run->phi1[e];
        overlap += run->phi0[e] * (*phi0a)[e];
        sum += area->phi0[e];
        ASSERT_EQ(run->phi0[e], run->phi1[e] / r.beta);
      }
    }
    // Exact equality holds because the squares are added here in the same i, j order as in the
    // recursion.
    EXPECT_EQ(r.beta, std::sqrt(ss));
    EXPECT_EQ(r.sk, sum);
    EXPECT_EQ(std::memcmp(phi0a.get(), &area->phi0, sizeof(GridVector)), 0) << "previous vector";
    EXPECT_NEAR(overlap, 0.0, 1e-14);
  }
}

// H = diag(1, 1, 2, 2) on four grid points and the start vector 0.5 at each: the
// Krylov space has two dimensions and every operation is exact, so the residual of
// step 2 is exactly zero. The recursion hands on that step's record and ends.
TEST(LanczosInvariantSubspace, StopsAtTheStepWithAZeroResidual) {
  // Without kinetic terms H is just the potential on the diagonal.
  const Matrix zero{};
  const int points[4][2] = {{1, 1}, {70, 1}, {1, 70}, {35, 36}};
  const double potential[4] = {1.0, 1.0, 2.0, 2.0};
  for (const Implementation& impl : kImplementations) {
    SCOPED_TRACE(impl.name);
    auto area = std::make_unique<WorkArea>();
    auto phi0a = std::make_unique<GridVector>();
    for (int p = 0; p < 4; ++p) {
      area->vpot[grid_index(0, points[p][0], points[p][1])] = potential[p];
      area->phi0[grid_index(0, points[p][0], points[p][1])] = 0.5;
    }
    Collect out;
    // The limit of 10000 is far above the expected 2, so only the zero residual can end the run
    // there.
    const LanczosEnd end = impl.run(zero, zero, 0, 10000, *area, *phi0a, out);
    EXPECT_EQ(end.steps, 2);
    EXPECT_TRUE(end.invariant);
    ASSERT_EQ(out.records.size(), 2u);
    // Step 1: sk = 4 * 0.5 = 2; H phi0 = (0.5, 0.5, 1, 1), so alpha = 0.25 + 0.25 + 0.5 + 0.5 =
    // 1.5. The residual is (-0.25, -0.25, 0.25, 0.25), ss = 0.25 and beta = 0.5.
    EXPECT_EQ(encode(out.records[0]), encode({1, 1.5, 0.5, 2.0}));
    // Step 2 enters with (-0.5, -0.5, 0.5, 0.5), so sk = 0. Subtracting 0.5 * 0.5 from H phi0
    // gives (-0.75, -0.75, 0.75, 0.75) and alpha = 1.5; at the first point the residual is (-0.5 +
    // 0.75) - 0.25 = 0.
    EXPECT_EQ(encode(out.records[1]), encode({2, 1.5, 0.0, 0.0}));
    // The vectors stay as they entered step 2; the residual is zero.
    const double entered[4] = {-0.5, -0.5, 0.5, 0.5};
    for (int p = 0; p < 4; ++p) {
      const std::size_t e = grid_index(0, points[p][0], points[p][1]);
      EXPECT_EQ(area->phi0[e], entered[p]);
      EXPECT_EQ((*phi0a)[e], 0.5);
    }
    for (double x : area->phi1) ASSERT_EQ(x, 0.0);
    // A division by the zero beta would leave NaN or infinity here.
    for (const double x : area->phi0) ASSERT_TRUE(std::isfinite(x));
  }
}

TEST(StepLine, Layout) {
  struct Case {
    LanczosRecord r;
    const char* line;
  };
  // The second case shows 1e-14 rounding to zero at 13 decimals. In the third, 12345678.5 needs 8
  // + 1 + 13 = 22 columns, so its 20-column field turns to asterisks and joins k without a gap.
  const Case cases[] = {
      {{1, 0.0123456789012345, 0.5, 0.9526825159210662},
       "     1     0.0123456789012     0.5000000000000     0.9526825159211"},
      {{10000, -1.25, 1e-14, -3.0}, " 10000    -1.2500000000000     0.0000000000000    -3.0000000000000"},
      {{42, 12345678.5, 0.0, 0.0}, "    42********************     0.0000000000000     0.0000000000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(step_line(c.r), c.line);
    EXPECT_EQ(step_line(c.r).size(), 66u);
  }
}

TEST(StepOutput, LineThenRecord) {
  const std::string name = ::testing::TempDir() + "wexla1_step_output_ck.dat";
  StringSink log;
  {
    CoefficientWriter ck(name);
    StepOutput out(log, ck);
    out.step({1, 0.25, 0.5, 0.75});
    out.step({2, -0.25, 0.125, 0.0});
    // Closed before the file is read back, so that both records have reached it.
    ck.close();
  }
  EXPECT_EQ(log.lines, (std::vector<std::string>{step_line({1, 0.25, 0.5, 0.75}), step_line({2, -0.25, 0.125, 0.0})}));
  std::FILE* f = std::fopen(name.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // One byte more than two records, so that a file that is too long makes the count below differ.
  std::array<std::byte, 2 * kRecordBytes + 1> bytes;
  const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  // Removed before the assertion on the count, which would otherwise leave the file behind on
  // failure.
  std::remove(name.c_str());
  ASSERT_EQ(n, 2 * kRecordBytes);
  const auto first = encode({1, 0.25, 0.5, 0.75});
  const auto second = encode({2, -0.25, 0.125, 0.0});
  EXPECT_EQ(std::memcmp(bytes.data(), first.data(), kRecordBytes), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + kRecordBytes, second.data(), kRecordBytes), 0);
}

}  // namespace
}  // namespace wexla
