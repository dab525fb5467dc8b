// The store of the kept Lanczos vectors: what a writer puts in reads back
// intact whatever the helper does and wherever the chunks fall; a block maps
// and touches what its steps reach, not its capacity; the chunks serve the
// blocks after it, of other dimensions, without new mappings or new pages;
// blocks side by side never share a chunk; a slow large page turns the store
// to small pages for a while.
#include "lanczos/kept_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "lanczos/start_vector.h"

namespace wexla::lanczos {
namespace {

bool same_bits(std::span<const double> a, std::span<const double> b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; });
}

// Writes vectors 0 .. count-1 (vector k from seed base + k) as the recursion
// does, one after the other.
void write(KeptVectors& kept, int count, std::uint64_t base) {
  std::vector<double> v(kept.dim());
  for (int k = 0; k < count; ++k) {
    start_vector(base + static_cast<std::uint64_t>(k), v);
    std::copy(v.begin(), v.end(), kept.slot(k));
  }
}

::testing::AssertionResult reads_back(const KeptVectors& kept, int count, std::uint64_t base) {
  std::vector<double> v(kept.dim());
  for (int k = 0; k < count; ++k) {
    start_vector(base + static_cast<std::uint64_t>(k), v);
    if (!same_bits(std::span<const double>(kept.vector(k), kept.dim()), v))
      return ::testing::AssertionFailure() << "vector " << k << " differs";
  }
  return ::testing::AssertionSuccess();
}

constexpr std::size_t kMB = std::size_t{1} << 20;

TEST(KeptVectors, ValuesWrittenReadBackWhateverTheHelperDoes) {
  const struct Case {
    const char* name;
    int vectors;
    std::size_t dim, ahead;
    bool helper;
    std::size_t chunk;
  } cases[] = {
      {"no helper", 40, 3001, 0, false, kChunkBytes},
      {"long lead", 40, 3001, 32, true, kChunkBytes},
      {"no lead: the helper races the writer", 200, 1000, 0, true, kChunkBytes},
      {"lead past the end", 3, 5000, 1000, true, kChunkBytes},
      {"many small chunks (two vectors each)", 60, 250000, 8, true, 4 * kMB},
      {"vectors larger than a chunk", 5, 700000, 2, true, 4 * kMB},
      {"vectors larger than a chunk, no helper", 5, 700000, 0, false, 4 * kMB},
  };
  for (const Case& c : cases) {
    KeptStore store(slower_than_small_pages, c.chunk);
    KeptVectors kept(store, c.dim, c.vectors, c.ahead, c.helper);
    write(kept, c.vectors, 100);
    EXPECT_TRUE(reads_back(kept, c.vectors, 100)) << c.name;
  }
  // Destroyed while its helper is still at work: ends cleanly.
  KeptStore store;
  KeptVectors busy(store, std::size_t{1} << 20, 64, 64, true);
  busy.slot(0)[0] = 1.0;
}

// A block that stops after a few steps maps one chunk and touches its few
// vectors (up to the large page that holds the last), whatever its capacity.
TEST(KeptStore, ABlockTouchesTheStepsItTakesNotItsCapacity) {
  for (const bool helper : {false, true}) {
    KeptStore store;
    {
      KeptVectors kept(store, 20000, 20000, helper ? 4 : 0, helper);
      write(kept, 30, 1);
    }
    const KeptUse use = store.use();
    EXPECT_EQ(use.chunks, 1) << helper;
    EXPECT_EQ(use.mapped, kChunkBytes) << helper;
    const std::size_t written = 30 * 20000 * sizeof(double);
    EXPECT_GE(use.touched, written) << helper;
    // The helper brings in up to 4 vectors ahead, each large page whole.
    EXPECT_LE(use.touched, (helper ? 34 : 30) * 20000 * sizeof(double) + kLargePage) << helper;
  }
}

// Blocks one after the other, of other dimensions, write over the chunks of
// the first: no new mapping and no new page while they need no more than it
// touched; side by side, each takes chunks of its own.
TEST(KeptStore, ChunksServeTheBlocksThatFollowAndNeverTwoAtOnce) {
  KeptStore store(slower_than_small_pages, 4 * kMB);
  {
    KeptVectors first(store, 100000, 1000, 0, false);  // 800 kB vectors, 5 to a chunk
    write(first, 40, 10);                              // 8 chunks
  }
  const KeptUse after_first = store.use();
  EXPECT_EQ(after_first.chunks, 8);
  for (const std::size_t dim : {30000, 170000, 100000}) {
    KeptVectors next(store, dim, 1000, 0, false);
    const int count = 8 * static_cast<int>(4 * kMB / (dim * sizeof(double)));  // 8 chunks' worth
    write(next, count, 20);
    EXPECT_TRUE(reads_back(next, count, 20)) << dim;
  }
  KeptUse use = store.use();
  EXPECT_EQ(use.chunks, after_first.chunks);
  EXPECT_EQ(use.touched, after_first.touched);
  // Two at once: the second maps chunks of its own, and neither overwrites
  // the other's vectors.
  {
    KeptVectors a(store, 100000, 1000, 0, true), b(store, 100000, 1000, 0, true);
    for (int k = 0; k < 60; ++k) {
      std::vector<double> v(100000);
      start_vector(1000 + static_cast<std::uint64_t>(k), v);
      std::copy(v.begin(), v.end(), a.slot(k));
      start_vector(2000 + static_cast<std::uint64_t>(k), v);
      std::copy(v.begin(), v.end(), b.slot(k));
    }
    EXPECT_TRUE(reads_back(a, 60, 1000));
    EXPECT_TRUE(reads_back(b, 60, 2000));
  }
  use = store.use();
  EXPECT_EQ(use.chunks, 24);  // 12 chunks each: the 8 again, and 16 more
}

// The bytes of the mappings of [from, to) that the system backs by large
// pages (AnonHugePages of /proc/self/smaps); -1 when it cannot be read.
long large_page_bytes(std::uintptr_t from, std::uintptr_t to) {
  std::ifstream in("/proc/self/smaps");
  if (!in) return -1;
  long total = 0;
  bool inside = false;
  std::string line;
  while (std::getline(in, line)) {
    unsigned long lo = 0, hi = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &lo, &hi) == 2) {
      inside = lo < to && hi > from;
      continue;
    }
    long kb = 0;
    if (inside && std::sscanf(line.c_str(), "AnonHugePages: %ld kB", &kb) == 1) total += kb * 1024;
  }
  return total;
}

bool large_pages_never() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  std::getline(in, text);
  return !in || text.find("[never]") != std::string::npos;
}

// A large page judged slow turns the rest to small pages, which the system
// then honours: no large page beyond the first in the chunk. After
// kSmallBeforeRetry bytes of small pages one large page is tried again, and
// when it is slow too the next wait is longer. A store that never judges one
// slow brings everything in as large pages.
TEST(KeptStore, ASlowLargePageTurnsTheStoreToSmallPagesForAWhile) {
  const struct Case {
    const char* name;
    SlowJudge judge;
    int vectors;  // of 8 MB
    int slow;
    std::size_t large;
  } cases[] = {
      {"every large page slow", [](double, double) { return true; }, 6, 1, kLargePage},
      {"a retry after 128 MB, slow again", [](double, double) { return true; }, 25, 2, 2 * kLargePage},
      {"none slow", [](double, double) { return false; }, 6, 0, 48 * kMB},
  };
  for (const Case& c : cases) {
    KeptStore store(c.judge);
    {
      KeptVectors kept(store, 1 << 20, c.vectors, 0, false);
      write(kept, c.vectors, 5);
      const auto from = reinterpret_cast<std::uintptr_t>(kept.vector(0));
      const long large = large_page_bytes(from, from + 48 * kMB);
      if (c.slow > 0 && large >= 0 && !large_pages_never()) {
        EXPECT_LE(large, static_cast<long>(kLargePage)) << c.name;
      }
    }
    const KeptUse use = store.use();
    EXPECT_EQ(use.slow, c.slow) << c.name;
    EXPECT_EQ(use.large, c.large) << c.name;
    EXPECT_EQ(use.small, c.vectors * 8 * kMB - c.large) << c.name;
  }
}

// The default judge on the times this machine shows for 2 MB: a ready large
// page, one to be compacted or fetched, and the same on a busy machine whose
// small pages are slow as well.
TEST(KeptStore, ALargePageIsSlowWhenItCostsMoreThanItsSmallPages) {
  const struct {
    double large, small;
    bool slow;
  } cases[] = {
      {0.05e-3, 0.0, false},   {0.05e-3, 0.6e-3, false}, {4.7e-3, 0.0, true},
      {4.7e-3, 0.6e-3, true},  {0.6e-3, 0.0, true},  // before any small page: kSlowLargePage
      {0.9e-3, 1.2e-3, false},                       // busy: its small pages take longer still
  };
  for (const auto& c : cases) EXPECT_EQ(slower_than_small_pages(c.large, c.small), c.slow) << c.large << " " << c.small;
}

}  // namespace
}  // namespace wexla::lanczos
