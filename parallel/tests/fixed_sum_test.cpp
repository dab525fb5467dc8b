// Sums in the fixed partition: the bits of the plain scalar loop in the stated
// order (eight lanes per chunk, the lane tree, the pairwise tree of the
// chunks) for every length and team size; the trees' order itself on values
// where it shows.
#include "parallel/fixed_sum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// The passes' lambdas return SumLanes by value, inline in this file only
// (fixed_sum.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace wexla::parallel {
namespace {

bool same_bits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

// Values of many magnitudes and both signs, so that any change of the order
// of the additions shows in the last bits.
std::vector<double> values(std::size_t n, std::uint64_t seed) {
  std::vector<double> v(n);
  std::uint64_t state = seed;
  for (double& x : v) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const double u = static_cast<double>(state >> 11) * 0x1.0p-53;
    x = (u - 0.5) * std::pow(10.0, static_cast<double>((state >> 7) % 9) - 4.0);
  }
  return v;
}

// The plain scalar loop of the stated order: per chunk, lane (i - start) mod
// 8 in ascending i; the lane tree; the chunk sums level by level.
template <class Term>
double reference_sum(std::size_t n, Term term) {
  std::vector<double> chunks;
  for (std::size_t begin = 0; begin < n; begin += kSumChunk) {
    double lane[kSumLanes] = {};
    for (std::size_t i = begin; i < n && i < begin + kSumChunk; ++i) {
      const std::size_t l = (i - begin) % kSumLanes;
      lane[l] = lane[l] + term(i);
    }
    chunks.push_back(((lane[0] + lane[1]) + (lane[2] + lane[3])) + ((lane[4] + lane[5]) + (lane[6] + lane[7])));
  }
  if (chunks.empty()) return 0.0;
  while (chunks.size() > 1) {
    std::vector<double> up;
    for (std::size_t j = 0; j + 1 < chunks.size(); j += 2) up.push_back(chunks[j] + chunks[j + 1]);
    if (chunks.size() % 2 != 0) up.push_back(chunks.back());
    chunks = up;
  }
  return chunks[0];
}

// A projection with a subtraction, as the recursion's: sum (a - c w) b, with
// the scalar and the vector form of each term.
TEST(FixedSum, SameBitsAsThePlainLoopOfItsOrderForEveryLengthAndTeam) {
  // Around a lane group, a chunk, several chunks (odd and even counts), and
  // the grid sizes of the program.
  const std::size_t lengths[] = {0, 1, 7, 8, 9, 2047, 2048, 2049, 3 * 2048 + 5, 4 * 2048, 10530, 41000};
  const double c = 0.7304950820637161;
  for (const std::size_t n : lengths) {
    const std::vector<double> a = values(n, 1), b = values(n, 2), w = values(n, 3);
    const double want = reference_sum(n, [&](std::size_t i) { return (a[i] - c * w[i]) * b[i]; });
    for (int threads : {1, 2, 3, 7}) {
      ThreadTeam team(threads);
      std::vector<double> sums(chunk_count(n));
      const SumLanes cv = splat(c);
      const double got = fixed_sum(team, n, sums, [&](std::size_t begin, std::size_t end) {
        return chunk_sum(
            begin, end,
            [&](std::size_t i) {
              return (load_lanes(a.data() + i) - cv * load_lanes(w.data() + i)) * load_lanes(b.data() + i);
            },
            [&](std::size_t i) { return (a[i] - c * w[i]) * b[i]; });
      });
      EXPECT_TRUE(same_bits(got, want)) << "n " << n << ", team of " << threads << ": " << got << " " << want;
    }
  }
}

// Chunks laid out as an operator's pieces (descending starts, a piece
// without outputs, starts inside chunks): every chunk once, in the piece
// whose outputs hold its first element, and a sum of the same bits.
TEST(FixedSum, ChunksInAnOperatorsPiecesGiveTheSameBits) {
  // The rows i > j of 40 radial points, 50 values per pair, the longest row
  // first, as the antisymmetric block's pieces: piece 39 (row 0, no pairs)
  // starts where piece 38 (row 1) does.
  const std::size_t n = 39000;
  std::vector<std::size_t> starts;
  for (int p = 0; p < 40; ++p) {
    const std::size_t row = static_cast<std::size_t>(std::max(39 - p, 1));
    starts.push_back(row * (row - 1) / 2 * 50);
  }
  const ChunkPieces layout(n, starts);
  ASSERT_EQ(layout.pieces(), 40);
  std::vector<int> piece_of(chunk_count(n), -1);
  for (int p = 0; p < layout.pieces(); ++p) {
    for (std::size_t c = layout.first(p); c < layout.end(p); ++c) {
      EXPECT_EQ(piece_of[c], -1) << "chunk " << c << " twice";
      piece_of[c] = p;
      const std::size_t first = c * kSumChunk;
      EXPECT_GE(first, starts[static_cast<std::size_t>(p)]) << "chunk " << c;
      if (p > 0) {
        EXPECT_LT(first, starts[static_cast<std::size_t>(p - 1)]) << "chunk " << c;
      }
    }
  }
  for (std::size_t c = 0; c < piece_of.size(); ++c) EXPECT_NE(piece_of[c], -1) << "chunk " << c << " left out";
  EXPECT_EQ(layout.end(39), layout.first(39)) << "of equal starts the lower piece takes the chunks";
  const std::vector<double> a = values(n, 4), b = values(n, 5);
  const double want = reference_sum(n, [&](std::size_t i) { return a[i] * b[i]; });
  for (int threads : {1, 3, 7}) {
    ThreadTeam team(threads);
    std::vector<double> sums(chunk_count(n));
    const double got = fixed_sum(
        team, n, sums,
        [&](std::size_t begin, std::size_t end) {
          return chunk_sum(
              begin, end, [&](std::size_t i) { return load_lanes(a.data() + i) * load_lanes(b.data() + i); },
              [&](std::size_t i) { return a[i] * b[i]; });
        },
        layout);
    EXPECT_TRUE(same_bits(got, want)) << "team of " << threads;
  }
}

// The trees, on values whose sum depends on the order: 1 + 1e16 is 1e16 in
// floating point, so each case's result names the pairs that were added.
TEST(FixedSum, TreesAddTheStatedPairs) {
  struct Case {
    const char* name;
    std::vector<double> sums;
    double total;
  };
  const Case chunk_cases[] = {
      {"none", {}, 0.0},
      {"one", {3.0}, 3.0},
      {"two", {1.0, 2.0}, 3.0},
      {"four: (s0 + s1) + (s2 + s3), not in a row", {1.0, 1e16, -1e16, 1.0}, 0.0},
      {"three: the odd last one moves up", {1e16, -1e16, 1.0}, 1.0},
      {"five: ((s0 + s1) + (s2 + s3)) + s4", {1e16, 1.0, -1e16, 1.0, 1.0}, 1.0},
  };
  for (const Case& c : chunk_cases) {
    std::vector<double> sums = c.sums;
    EXPECT_TRUE(same_bits(chunk_total(sums), c.total)) << c.name;
  }
  // Lanes: 1e16 in lane 0, -1e16 in lane 4 and 1 in lanes 1 and 5:
  // (1e16 + 1) + (-1e16 + 1) = 0, where the lanes in a row give 1.
  SumLanes lanes{};
  lanes[0] = 1e16;
  lanes[1] = 1.0;
  lanes[4] = -1e16;
  lanes[5] = 1.0;
  EXPECT_TRUE(same_bits(lane_total(lanes), 0.0));
  // Inside a chunk, element i goes to lane i mod 8: 1e16 at 0, 1 at 8,
  // -1e16 at 1 give (1e16 + 1) + (-1e16) = 0 in the lane tree.
  std::vector<double> x(16, 0.0);
  x[0] = 1e16;
  x[8] = 1.0;
  x[1] = -1e16;
  const double s = chunk_sum(
      0, x.size(), [&](std::size_t i) { return load_lanes(x.data() + i); }, [&](std::size_t i) { return x[i]; });
  EXPECT_TRUE(same_bits(s, 0.0));
}

// for_chunks visits every element once, in whole chunks, on any team.
TEST(FixedSum, ForChunksCoversEveryElementOnce) {
  for (const std::size_t n : {std::size_t{0}, std::size_t{5}, std::size_t{2048}, std::size_t{20000}}) {
    for (int threads : {1, 3}) {
      ThreadTeam team(threads);
      std::vector<int> seen(n, 0);
      for_chunks(team, n, [&](std::size_t begin, std::size_t end) {
        EXPECT_EQ(begin % kSumChunk, 0u);
        EXPECT_TRUE(end == n || end - begin == kSumChunk);
        for (std::size_t i = begin; i < end; ++i) ++seen[i];
      });
      for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(seen[i], 1) << "n " << n << " element " << i;
    }
  }
}

}  // namespace
}  // namespace wexla::parallel
