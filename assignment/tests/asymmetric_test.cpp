// The labels of HDO (unequal masses, no exchange symmetry) on the small grid
// of the shared HDO fixture (10 sine points in R1 = O-D, 12 in R2 = O-H, 12
// Gauss-Legendre points), rebuilt here from its definition and checked
// against the fixture's eigenvalues, and on a finer grid built the same way:
// the physics of the labels, the converged grid's labels and the Fermi pairs
// marked on both members.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "angular/gsleg.h"
#include "assignment/asymmetric.h"
#include "assignment/tests/label_checks.h"
#include "common/col_major.h"
#include "common/portable_math.h"
#include "dvr/kinet.h"
#include "lanczos/solver.h"
#include "potential/bdata.h"
#include "potential/pots.h"
#include "potential/radau.h"
#include "tests/support/files.h"

namespace wexla::assignment {
namespace {

constexpr double kDeuteriumAmu = 2.01410177812;
constexpr double kLimitCm1 = 10000.0;

std::string text(const Quanta& q) {
  return std::to_string(q.v1) + " " + std::to_string(q.v2) + " " + std::to_string(q.v3);
}

// HDO: atom 1 deuterium, atom 3 hydrogen, electron masses.
Bdata hdo_masses() {
  Bdata m;
  m.amh1 = kDeuteriumAmu;
  complete_bdata(m);
  return m;
}

// The fixture's grid and Hamiltonian, H psi on the full grid.
class HdoGrid final : public lanczos::BlockOperator {
public:
  HdoGrid(int n1, double a1, double b1, int n2, double a2, double b2, int nx)
      : masses_(hdo_masses()), n1_(n1), n2_(n2), nx_(nx) {
    axis(n1_, a1, b1, masses_.amh1, r1_, t1_, g1_);
    axis(n2_, a2, b2, masses_.amh2, r2_, t2_, g2_);
    x_.resize(nx_);
    tx_.resize(nx_ * nx_);
    std::vector<double> u(nx_ * nx_);
    int count = nx_;
    gsleg(nx_, count, x_, tx_, 0, u);
    EXPECT_EQ(count, nx_);
    v_.resize(static_cast<std::size_t>(n1_) * n2_ * nx_);
    for (int i = 0; i < n1_; ++i)
      for (int j = 0; j < n2_; ++j)
        for (int k = 0; k < nx_; ++k) v_[(i * n2_ + j) * nx_ + k] = std::min(potential(r1_[i], r2_[j], x_[k]), 1.0);
  }

  double potential(double R1, double R2, double x) const {
    const BondCoords b = radtobond(R1, R2, x, masses_);
    return pots(b.r1, b.r2, portable::acos(b.cb));
  }
  Surface surface() const {
    return {[this](double R1, double R2, double x) { return potential(R1, R2, x); },
            bondtorad(1.8102076791032335, 1.8102076791032335, -0.2503740383823295, masses_)};
  }
  FullGrid grid() const { return {{r1_, t1_, g1_}, {r2_, t2_, g2_}, nx_, tx_, v_, 1.0}; }

  int dim() const override { return n1_ * n2_ * nx_; }
  double flops() const override { return 2.0 * dim() * (n1_ + n2_ + nx_ + 3); }
  void apply(std::span<const double> in, std::span<double> out, parallel::ThreadTeam&) override {
    const ColMajorView t1(std::span<const double>(t1_), n1_), t2(std::span<const double>(t2_), n2_),
        tx(std::span<const double>(tx_), nx_);
    const auto at = [&](int i, int j, int k) { return in[(i * n2_ + j) * nx_ + k]; };
    for (int i = 0; i < n1_; ++i)
      for (int j = 0; j < n2_; ++j)
        for (int k = 0; k < nx_; ++k) {
          double a = 0, b = 0, c = 0;
          for (int q = 0; q < n1_; ++q) a += t1(i + 1, q + 1) * at(q, j, k);
          for (int q = 0; q < n2_; ++q) b += t2(j + 1, q + 1) * at(i, q, k);
          for (int q = 0; q < nx_; ++q) c += tx(k + 1, q + 1) * at(i, j, q);
          const std::size_t p = (static_cast<std::size_t>(i) * n2_ + j) * nx_ + k;
          out[p] = a + b + (g1_[i] + g2_[j]) * c + v_[p] * in[p];
        }
  }

private:
  static void axis(int n, double a, double b, double mass, std::vector<double>& r, std::vector<double>& t,
                   std::vector<double>& g) {
    r.resize(n);
    t.resize(static_cast<std::size_t>(n) * n);
    kinet(n, a, b, n, t, r, mass);
    g.resize(n);
    for (int i = 0; i < n; ++i) g[i] = 1.0 / (2.0 * mass * (r[i] * r[i]));
  }
  Bdata masses_;
  int n1_, n2_, nx_;
  std::vector<double> r1_, t1_, g1_, r2_, t2_, g2_, x_, tx_, v_;
};

class NoBlock final : public lanczos::BlockOperator {
public:
  int dim() const override { return 0; }
  void apply(std::span<const double>, std::span<double>, parallel::ThreadTeam&) override {}
  double flops() const override { return 0.0; }
};

struct HdoRun {
  HdoGrid grid;
  HdoRun(int n1, double a1, double b1, int n2, double a2, double b2, int nx, double limit_cm1)
      : grid(n1, a1, b1, n2, a2, b2, nx) {
    run(limit_cm1);
  }
  lanczos::Spectrum spectrum;
  std::vector<Label> labels;
  std::vector<double> above_cm1;
  void run(double limit_cm1) {
    NoBlock none;
    lanczos::Settings s;
    s.limit = limit_cm1 / kAutocm;
    spectrum = lanczos::solve_spectrum(grid, none, s);
    std::vector<FullGridLevel> levels;
    for (const lanczos::Level& l : spectrum.levels) {
      levels.push_back({l.energy, l.vector});
      above_cm1.push_back((l.energy - spectrum.lowest) * kAutocm);
    }
    labels = assign_asymmetric_labels(grid.grid(), levels, limit_cm1 / kAutocm, grid.surface());
  }
};

// The fixture's grid, to 10000 cm-1.
const HdoRun& fixture_run() {
  static const HdoRun r(10, 1.0, 3.2000000000000002, 12, 1.0, 3.6000000000000001, 12, kLimitCm1);
  return r;
}

// A grid on the ranges of a converged one (32 x 36 x 44 points, 2e-4 cm-1 at
// 14000 cm-1) with fewer points: to 8000 cm-1 its levels lie within 12 cm-1
// of the converged ones and carry the same labels.
const HdoRun& finer_run() {
  static const HdoRun r(20, 1.0, 3.6, 24, 0.95, 4.0, 24, 8000.0);
  return r;
}

std::vector<Labelled> labelled(const HdoRun& r) {
  std::vector<Labelled> out;
  for (std::size_t i = 0; i < r.labels.size(); ++i)
    out.push_back({r.above_cm1[i], false, r.labels[i].quanta(), (r.labels[i].e0 - r.spectrum.lowest) * kAutocm});
  return out;
}

// The fixture's lowest eigenvalues, "index E E(cm-1) E-E0(cm-1)" after the header.
std::vector<double> fixture_eigenvalues() {
  std::vector<double> e;
  for (const std::string& line : testing::read_lines(ASSIGNMENT_TEST_DATA "/hdo_sine_10x12x12_lowest40.txt")) {
    if (line.empty() || line[0] == '#') continue;
    int index = 0;
    double value = 0;
    if (std::sscanf(line.c_str(), "%d %lf", &index, &value) == 2) e.push_back(value);
  }
  return e;
}

TEST(HdoLabels, TheGridIsTheFixturesGrid) {
  const HdoRun& r = fixture_run();
  const std::vector<double> want = fixture_eigenvalues();
  ASSERT_EQ(want.size(), 40u);
  ASSERT_GE(r.spectrum.levels.size(), 20u);
  ASSERT_TRUE(r.spectrum.converged());
  for (std::size_t i = 0; i < r.spectrum.levels.size(); ++i)
    EXPECT_NEAR(r.spectrum.levels[i].energy, want[i], 1e-10) << i;
  // None missing below the limit.
  EXPECT_GT(want[r.spectrum.levels.size()], r.spectrum.lowest + kLimitCm1 / kAutocm);
}

// Each label once, no skipped quantum, each level near its label's
// zero-order energy, on both grids, and the progressions smooth on the finer
// one (the fixture grid's 12 angular points and 10 radial points bend its
// ladders out of shape: bend spacings 1133, 2234, 535 cm-1); every mixed
// level's partner marked too.
TEST(HdoLabels, ObeyThePhysicsAndMarkBothMembersOfMixedPairs) {
  for (const HdoRun* r : {&fixture_run(), &finer_run()}) {
    const bool coarse = r == &fixture_run();
    SCOPED_TRACE(coarse ? "fixture grid" : "finer grid");
    for (const std::string& f : physics_faults(labelled(*r), kNoExchange)) {
      if (!coarse || f.rfind("spacing", 0) != 0) ADD_FAILURE() << f;
    }
    int mixed = 0;
    for (const Label& l : r->labels) {
      if ((l.reasons & kReasonMixed) == 0) continue;
      ++mixed;
      ASSERT_TRUE(l.second.has_value());
      for (const Label& m : r->labels) {
        if (m.quanta() == *l.second) {
          EXPECT_NE(m.reasons & kReasonMixed, 0u) << text(m.quanta());
        }
      }
    }
    EXPECT_GE(mixed, 2);
  }
}

// The finer grid's labels to 8000 cm-1 are those of the converged grid (an
// independent calculation of the same rule): v1 the O-D stretch, v3 the O-H
// stretch; the Fermi pair 1 1 0 / 0 3 0 (about half and half) and 0 3 1 / 1 1 1
// marked on both members. On the fixture's small grid the pair that mixes is
// 1 0 0 / 0 2 0, 38 cm-1 apart there (60 cm-1 on the converged grid).
TEST(HdoLabels, TheConvergedGridsLabelsAndTheFermiPairs) {
  // clang-format off
  const struct { double above_cm1; Quanta label; bool mixed; } want[] = {
      {0.0, {0, 0, 0}, false},     {1403.37, {0, 1, 0}, false}, {2722.31, {1, 0, 0}, false},
      {2782.13, {0, 2, 0}, false}, {3707.56, {0, 0, 1}, false}, {4097.84, {1, 1, 0}, true},
      {4146.68, {0, 3, 0}, true},  {5089.57, {0, 1, 1}, false}, {5361.94, {2, 0, 0}, false},
      {5418.30, {0, 4, 0}, false}, {5507.42, {1, 2, 0}, false}, {6413.97, {1, 0, 1}, false},
      {6452.19, {0, 2, 1}, false}, {6687.02, {0, 5, 0}, false}, {6744.58, {2, 1, 0}, false},
      {6850.97, {1, 3, 0}, false}, {7251.09, {0, 0, 2}, false}, {7753.43, {0, 3, 1}, true},
      {7809.45, {1, 1, 1}, true},  {7905.92, {0, 6, 0}, false}, {7915.89, {3, 0, 0}, false},
  };
  // clang-format on
  const HdoRun& r = finer_run();
  ASSERT_EQ(r.labels.size(), std::size(want));
  for (std::size_t i = 0; i < r.labels.size(); ++i) {
    SCOPED_TRACE(text(want[i].label));
    EXPECT_NEAR(r.above_cm1[i], want[i].above_cm1, 15.0);
    EXPECT_EQ(text(r.labels[i].quanta()), text(want[i].label));
    EXPECT_EQ(r.labels[i].reasons, want[i].mixed ? static_cast<unsigned>(kReasonMixed) : 0u);
  }
  const HdoRun& small = fixture_run();
  for (const int i : {2, 3}) EXPECT_EQ(small.labels[i].reasons, static_cast<unsigned>(kReasonMixed)) << i;
  EXPECT_EQ(text(small.labels[2].quanta()), "1 0 0");
  EXPECT_EQ(text(small.labels[3].quanta()), "0 2 0");
}

}  // namespace
}  // namespace wexla::assignment
