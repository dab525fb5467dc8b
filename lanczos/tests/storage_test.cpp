// The storage estimate of a solve against the resident memory of real runs:
// the kept way on one slot and on two, and the second pass after a few kept
// vectors; and the kept-vector shares.
#include "lanczos/storage.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "lanczos/schedule.h"
#include "lanczos/tests/operators.h"
#include "tests/support/sanitizer.h"

namespace wexla::lanczos {
namespace {

// A field of /proc/self/status in bytes (VmRSS, VmHWM).
std::size_t status_bytes(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stoul(line.substr(field.size() + 1)) * 1024;
  }
  return 0;
}

// Starts a new peak of the resident memory (VmHWM) at the present.
bool reset_peak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.close();
  return static_cast<bool>(out);
}

std::vector<double> spectrum(int levels, double start, int dim) {
  std::vector<double> low;
  for (int i = 0; i < levels; ++i) low.push_back(start + 150.0 * i + 40.0 * (i % 3));
  return test::vibrational_spectrum(low, 4600.0, dim - levels, 250000.0);
}

TEST(SolverStorage, EstimateBoundsTheResidentPeakOfARunWithinFivePercent) {
  if (wexla::test::kSanitized) GTEST_SKIP() << "a sanitizer's allocator holds freed memory and shadow memory";
  // Freed storage goes back to the system, so that the resident memory is
  // what the run holds.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
  mallopt(M_TRIM_THRESHOLD, 0);
  if (!reset_peak()) GTEST_SKIP() << "the system does not reset the peak of the resident memory";
  struct Case {
    const char* name;
    int dim;
    std::size_t kept_bytes;
    int threads;
  };
  const Case cases[] = {
      {"every vector kept, the blocks one after the other", 40000, std::size_t{1} << 30, 1},
      {"every vector kept, the blocks at the same time", 40000, std::size_t{1} << 30, 2},
      {"a second pass after 40 kept vectors", 120000, 40 * 8 * 240000, 2},
  };
  const std::size_t idle = status_bytes("VmRSS");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The kept vectors of the case before are returned on a thread of their
    // own: wait until they are, so that they do not leave during this one.
    for (int wait = 0; wait < 500 && status_bytes("VmRSS") > idle + (16 << 20); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    test::DiagonalOperator block0(spectrum(30, 0.0, c.dim)), block1(spectrum(25, 700.0, c.dim));
    const Block blocks[] = {{&block0, 1, false}, {&block1, 2, false}};
    Settings s;
    s.limit = 5000.0 / test::kCm1;
    s.kept_bytes = c.kept_bytes;
    s.threads = c.threads;
    const std::size_t before = status_bytes("VmRSS");
    ASSERT_TRUE(reset_peak());
    Spectrum sp = solve_spectrum(blocks, s);
    const std::size_t peak = status_bytes("VmHWM") - before;
    std::vector<BlockShape> shapes;
    for (const BlockRun& r : sp.runs) shapes.push_back({c.dim, r.levels, r.steps + r.ahead, false});
    const int slots = static_cast<int>(plan_slots(blocks, s).teams.size());
    const SolveStorage estimate = solver_storage(shapes, s, slots);
    // Blocks on slots of their own overlap as far as the timing makes them:
    // the run holds at least the most any one of them needs with its
    // vectors; one slot holds what the estimate says.
    std::size_t least = estimate.peak;
    if (slots > 1) {
      least = 0;
      for (const BlockStorage& b : estimate.blocks) least = std::max(least, b.working() + b.vectors);
    }
    EXPECT_LT(static_cast<double>(peak), 1.05 * static_cast<double>(estimate.peak))
        << peak << " resident, " << estimate.peak << " estimated";
    EXPECT_GT(static_cast<double>(peak), 0.95 * static_cast<double>(least))
        << peak << " resident, " << least << " at least";
    sp = Spectrum{};
  }
}

TEST(SolverStorage, SharesOfTheKeptBudgetFollowTheDimensions) {
  Settings s;
  s.kept_bytes = 8 * 1000 * 100;  // 100 vectors of 1000 values
  s.max_steps = 70;
  const BlockShape blocks[] = {{600, 0, 0, false}, {400, 0, 0, false}, {500, 0, 0, true}, {0, 0, 0, false}};
  // 100 vectors of the total dimension 1000 each: the same count for every
  // block with vectors, capped at max_steps; none for the limit-only and the
  // empty block.
  EXPECT_EQ(kept_vectors(blocks, s), (std::vector<int>{70, 70, 0, 0}));
  s.max_steps = 1000;
  EXPECT_EQ(kept_vectors(blocks, s), (std::vector<int>{100, 100, 0, 0}));
  s.vectors = false;
  EXPECT_EQ(kept_vectors(blocks, s), (std::vector<int>{0, 0, 0, 0}));
}

// The budget a machine can give: the solve within it (the estimate's peak
// and the caller's rest at most what the machine can give), every vector kept
// when the machine has room for all, nothing kept when the rest alone fills it.
TEST(SolverStorage, TheDefaultBudgetKeepsTheRunWithinWhatTheMachineCanGive) {
  const BlockShape blocks[] = {{20280, 36, 20000, false, 0},
                               {162240, 300, 20000, false, 2},
                               {141960, 280, 20000, false, 2},
                               {20280, 0, 20000, true, 0}};
  const std::uint64_t others = 300u << 20;  // operators, grids, the program
  const struct Case {
    const char* name;
    std::uint64_t can_give;
    int at_once;
  } cases[] = {
      {"a large machine, one slot", std::uint64_t{200} << 30, 1},
      {"a large machine, all at once", std::uint64_t{200} << 30, 4},
      {"some second passes", std::uint64_t{4} << 30, 3},
      {"the rest alone fills it", std::uint64_t{400} << 20, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings s;
    s.kept_bytes = kept_budget(blocks, s, c.at_once, c.can_give, others);
    const SolveStorage storage = solver_storage(blocks, s, c.at_once);
    const std::vector<int> kept = kept_vectors(blocks, s);
    if (s.kept_bytes == 0) {
      EXPECT_EQ(kept, (std::vector<int>{0, 0, 0, 0}));
      EXPECT_GT(storage.peak + others, c.can_give);
      continue;
    }
    EXPECT_LE(storage.peak + others, c.can_give);
    const bool roomy = c.can_give > std::uint64_t{100} << 30;
    for (std::size_t b = 0; b < 3; ++b) {
      if (roomy) {
        EXPECT_EQ(kept[b], s.max_steps) << b;
      } else {
        EXPECT_GT(kept[b], 0) << b;
        EXPECT_LT(kept[b], s.max_steps) << b;
      }
    }
    EXPECT_EQ(kept[3], 0);
  }
}

}  // namespace
}  // namespace wexla::lanczos
