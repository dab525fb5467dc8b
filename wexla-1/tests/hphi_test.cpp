#include "wexla-1/hphi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "test_data.h"

namespace wexla {
namespace {

using testing::Matrix;

bool same_bytes(const WorkArea& a, const WorkArea& b) { return std::memcmp(&a, &b, sizeof(WorkArea)) == 0; }

using Hphi = void (*)(std::span<const double, kMatrixSize>, std::span<const double, kMatrixSize>, int, WorkArea&);

struct Implementation {
  const char* name;
  Hphi apply;
};
const Implementation kImplementations[] = {{"fast", hphi}, {"plain", hphi_plain}};

class HphiTest : public ::testing::Test {
protected:
  std::mt19937_64 rng{20240611};
  std::unique_ptr<WorkArea> area = std::make_unique<WorkArea>();
};

// The fast hphi against the plain loops on every slot count, on random operators
// without symmetry (a transposed matrix or a mixed-up index shows) and random
// contents in every slot of phi1 (an output added to instead of set, or a slot
// above jmax written, shows). Zeros of both signs in phi0 catch a sum that does
// not start from 0.0: 0.0 + (-0.0) is +0.0.
TEST_F(HphiTest, FastGivesTheBytesOfThePlainLoops) {
  const Matrix t1 = testing::random_matrix(rng, 1e-3, false);
  const Matrix t2 = testing::random_matrix(rng, 2e-3, false);
  for (const bool signed_zeros : {false, true}) {
    testing::fill_random(area->phi0, rng, -1.0, 1.0);
    testing::fill_random(area->phi1, rng, -5.0, 5.0);
    testing::fill_random(area->vpot, rng, 0.0, 0.2);
    if (signed_zeros) {
      for (std::size_t e = 0; e < kGridVectorSize; e += 3) area->phi0[e] = e % 2 == 0 ? 0.0 : -0.0;
    }
    for (const int jmax : {-1, 0, 1, 7}) {
      SCOPED_TRACE(::testing::Message() << "jmax " << jmax << (signed_zeros ? ", signed zeros" : ""));
      auto plain = std::make_unique<WorkArea>(*area);
      auto fast = std::make_unique<WorkArea>(*area);
      hphi_plain(t1, t2, jmax, *plain);
      hphi(t1, t2, jmax, *fast);
      EXPECT_TRUE(same_bytes(*plain, *fast));
      // Only phi1 slots 0..jmax may differ from the input.
      for (std::size_t e = 0; e < kGridVectorSize; ++e) {
        const bool active = static_cast<int>(e % kSlots) <= jmax;
        if (!active) {
          ASSERT_EQ(std::memcmp(&fast->phi1[e], &area->phi1[e], sizeof(double)), 0) << e;
        }
      }
      EXPECT_EQ(std::memcmp(&fast->phi0, &area->phi0, sizeof(GridVector)), 0);
      EXPECT_EQ(std::memcmp(&fast->vpot, &area->vpot, sizeof(GridVector)), 0);
    }
  }
}

// Every machine-code variant this processor runs gives the same bytes.
TEST_F(HphiTest, KernelVariantsAgree) {
  const Matrix t1 = testing::random_matrix(rng, 1e-3, false);
  const Matrix t2 = testing::random_matrix(rng, 2e-3, false);
  auto t = std::make_unique<CompactKinetic>();
  t->load(t1, t2);
  auto v = std::make_unique<CompactVector>();
  auto z = std::make_unique<CompactVector>();
  testing::fill_random(area->vpot, rng, 0.0, 0.2);
  testing::fill_random(area->phi0, rng, -1.0, 1.0);
  v->gather(area->vpot, 0);
  z->gather(area->phi0, 0);
  auto reference = std::make_unique<CompactVector>();
  compact_hphi(*t, *v, *z, *reference, KernelIsa::baseline);
  int checked = 0;
  for (const KernelIsa isa : {KernelIsa::avx2, KernelIsa::avx512f}) {
    if (!kernel_supported(isa)) continue;
    auto w = std::make_unique<CompactVector>();
    w->data.fill(7.0);
    compact_hphi(*t, *v, *z, *w, isa);
    EXPECT_EQ(std::memcmp(w.get(), reference.get(), sizeof(CompactVector)), 0) << static_cast<int>(isa);
    ++checked;
  }
  // The baseline against the plain loops.
  hphi_plain(t1, t2, 0, *area);
  for (int i = 1; i <= kGridPoints; ++i) {
    for (int j = 1; j <= kGridPoints; ++j) {
      ASSERT_EQ(std::memcmp(&(*reference)(i, j), &area->phi1[grid_index(0, i, j)], sizeof(double)), 0);
    }
  }
  for (int i = 1; i <= kGridPoints; ++i) {
    for (int j = kGridPoints + 1; j <= kCompactLd; ++j) ASSERT_EQ((*reference)(i, j), 0.0) << "padding";
  }
  if (checked == 0) GTEST_SKIP() << "only the baseline variant runs here";
}

// A vector that is 1 at one grid point picks out one column of each kinetic
// matrix along the lines through the point.
TEST_F(HphiTest, UnitVectorPicksOutMatrixColumns) {
  const Matrix t1 = testing::random_matrix(rng, 1e-3, true);
  const Matrix t2 = testing::random_matrix(rng, 1e-3, true);
  testing::fill_random(area->vpot, rng, 0.01, 0.2);
  const auto at = [](const Matrix& m, int n, int k) { return m[(n - 1) + kGridPoints * (k - 1)]; };
  for (const Implementation& impl : kImplementations) {
    for (const auto& [a, b] : {std::pair{1, 1}, std::pair{70, 70}, std::pair{1, 70}, std::pair{35, 2}}) {
      SCOPED_TRACE(::testing::Message() << impl.name << " at " << a << ", " << b);
      area->phi0.fill(0.0);
      area->phi0[grid_index(0, a, b)] = 1.0;
      area->phi1.fill(9.0);
      impl.apply(t1, t2, 0, *area);
      for (int i = 1; i <= kGridPoints; ++i) {
        for (int j = 1; j <= kGridPoints; ++j) {
          double expected = 0.0;
          if (i == a && j == b) expected = (area->vpot[grid_index(0, a, b)] + at(t1, a, a)) + at(t2, b, b);
          else if (j == b) expected = at(t1, i, a);
          else if (i == a) expected = at(t2, j, b);
          ASSERT_EQ(area->phi1[grid_index(0, i, j)], expected) << i << ", " << j;
          for (int l = 1; l < kSlots; ++l) ASSERT_EQ(area->phi1[grid_index(l, i, j)], 9.0);
        }
      }
    }
  }
}

TEST_F(HphiTest, ZeroVectorMapsToZero) {
  const Matrix t1 = testing::random_matrix(rng, 1e-3, true);
  const Matrix t2 = testing::random_matrix(rng, 1e-3, true);
  testing::fill_random(area->vpot, rng, 0.01, 0.2);
  for (const Implementation& impl : kImplementations) {
    area->phi0.fill(0.0);
    area->phi1.fill(9.0);
    impl.apply(t1, t2, 7, *area);
    for (double x : area->phi1) ASSERT_EQ(x, 0.0) << impl.name;
  }
}

// With symmetric T1, T2, <u, H w> = <H u, w> to rounding.
TEST_F(HphiTest, HamiltonianIsSymmetric) {
  const Matrix t1 = testing::random_matrix(rng, 1e-3, true);
  const Matrix t2 = testing::random_matrix(rng, 1e-3, true);
  testing::fill_random(area->vpot, rng, 0.0, 0.2);
  // w close to u, so that the products do not cancel to nothing.
  auto u = std::make_unique<GridVector>();
  auto w = std::make_unique<GridVector>();
  auto hw = std::make_unique<GridVector>();
  testing::fill_random(*u, rng, -1.0, 1.0);
  testing::fill_random(*w, rng, -0.3, 0.3);
  for (std::size_t e = 0; e < kGridVectorSize; ++e) (*w)[e] += (*u)[e];
  for (const Implementation& impl : kImplementations) {
    area->phi0 = *w;
    impl.apply(t1, t2, 7, *area);
    *hw = area->phi1;
    area->phi0 = *u;
    impl.apply(t1, t2, 7, *area);
    const GridVector& hu = area->phi1;
    double uhw = 0.0, huw = 0.0, scale = 0.0;
    for (std::size_t e = 0; e < kGridVectorSize; ++e) {
      uhw += (*u)[e] * (*hw)[e];
      huw += hu[e] * (*w)[e];
      scale += std::fabs((*u)[e] * (*hw)[e]);
    }
    EXPECT_NEAR(uhw, huw, 1e-13 * scale) << impl.name;
    EXPECT_GT(std::fabs(uhw), 1e-3 * scale) << "a vanishing product proves nothing";
  }
}

}  // namespace
}  // namespace wexla
