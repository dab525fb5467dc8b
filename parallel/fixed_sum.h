#pragma once
// Sums over long vectors in a fixed partition: the same bits for every thread
// count and every vector width, because the order of the additions depends on
// the vector's length alone.
//
// The order. A vector of n values is cut into chunks of kSumChunk = 2048
// consecutive elements, chunk c holding [2048 c, min(n, 2048 (c + 1))) (the
// last one may be shorter). Inside a chunk the terms are added into kSumLanes
// = 8 partial sums: lane l takes the terms of the elements whose offset from
// the chunk's start is l modulo 8, in ascending order, starting from +0.0;
// the chunk's sum is ((s0 + s1) + (s2 + s3)) + ((s4 + s5) + (s6 + s7)). The
// chunk sums are combined in a pairwise tree over the chunk index: on each
// level the neighbours 2j and 2j + 1 are added into j, an odd last one moves
// up unchanged, until one value is left. An empty vector sums to +0.0.
//
// Vectors. The eight lanes are one value of GCC's generic vector type of eight
// doubles (SumLanes): one AVX-512 register, two AVX2 or four SSE2 registers;
// each lane is rounded exactly as the scalar operation would be, so the
// machine's vector width changes no bit. A term must be computed the same way
// in its vector form (terms) and its scalar form (term, the chunk's tail):
// the same operations in the same order on each element, no fused
// multiply-add (the build's -ffp-contract=off).
//
// Threads. The chunks are independent: fixed_sum hands them out on a thread
// team (thread_team.h), any chunk on any thread, each chunk's sum into its
// own slot, and combines the slots on the calling thread. for_chunks runs
// element-wise updates (no sum) on the same partition. Which thread takes
// which chunk may follow the layout of an operator's own work (ChunkPieces).
// Nothing is allocated: the caller provides chunk_count(n) slots.
//
// Cost: the chunks' work plus chunk_count(n) additions on the calling thread
// and one team run.
#include <cstddef>
#include <span>
#include <vector>

#include "parallel/thread_team.h"

namespace wexla::parallel {

inline constexpr std::size_t kSumChunk = 2048;
inline constexpr std::size_t kSumLanes = 8;

using SumLanes = double __attribute__((vector_size(kSumLanes * sizeof(double))));

// A SumLanes passes by value only into inline functions of one build, so the
// calling convention of a vector wider than the build's registers (GCC's
// -Wpsabi note) never meets code built otherwise.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// Eight consecutive doubles as a vector and back (one or more vector moves; no
// type punning, no alignment needed).
inline SumLanes load_lanes(const double* from) {
  SumLanes v;
  __builtin_memcpy(&v, from, sizeof v);
  return v;
}
inline void store_lanes(double* to, SumLanes v) { __builtin_memcpy(to, &v, sizeof v); }
// x in every lane, its sign of zero kept (a broadcast; no arithmetic).
inline SumLanes splat(double x) { return SumLanes{x, x, x, x, x, x, x, x}; }

// The chunks of a vector of n values.
constexpr std::size_t chunk_count(std::size_t n) { return (n + kSumChunk - 1) / kSumChunk; }

// ((s0 + s1) + (s2 + s3)) + ((s4 + s5) + (s6 + s7)).
inline double lane_total(SumLanes s) { return ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7])); }

// The sum of the terms of [begin, end), end - begin <= kSumChunk, in the
// chunk's order: terms(i) gives the terms of the elements i .. i + 7 as one
// SumLanes, term(i) that of element i alone (the tail).
template <class Terms, class Term>
double chunk_sum(std::size_t begin, std::size_t end, Terms&& terms, Term&& term) {
  SumLanes acc{};
  std::size_t i = begin;
  for (; i + kSumLanes <= end; i += kSumLanes) acc = acc + terms(i);
  for (std::size_t lane = 0; lane < kSumLanes && i < end; ++i, ++lane) acc[lane] = acc[lane] + term(i);
  return lane_total(acc);
}

// The pairwise tree over the chunk sums `sums` (overwritten); +0.0 when empty.
double chunk_total(std::span<double> sums);

// [begin, end) of chunk c of a vector of n values.
inline void chunk_range(std::size_t n, std::size_t c, std::size_t& begin, std::size_t& end) {
  begin = c * kSumChunk;
  end = begin + kSumChunk < n ? begin + kSumChunk : n;
}

namespace detail {
// Chunks per piece of a team run: one, unless the vector has more chunks than
// a run can count pieces.
inline std::size_t chunks_per_piece(std::size_t chunks) { return chunks / 0xffff + 1; }
}  // namespace detail

// Which chunks each piece of a team run takes. By default piece p takes the
// chunks [p per, (p + 1) per), per = 1 unless a run could not count the
// pieces. An operator whose own team runs give piece p the outputs from
// element starts[p] up to the next larger start (the last to n) lays the
// vector's chunks out the same way: piece p takes the chunks whose first
// element lies in its outputs (the piece with the lowest start those from 0;
// of pieces with equal starts, the lowest, the others writing nothing),
// so that on a team a thread sums and updates the elements it wrote (the team
// gives a piece index to the same thread run after run). Which piece takes a
// chunk changes no bit of a sum.
class ChunkPieces {
public:
  ChunkPieces() = default;
  // `starts` in any order, each below n (n >= 1), fewer than 65536.
  ChunkPieces(std::size_t n, std::span<const std::size_t> starts);
  bool empty() const { return first_.empty(); }
  int pieces() const { return static_cast<int>(first_.size()); }
  // The chunks [first, end) of piece p.
  std::size_t first(int p) const { return first_[static_cast<std::size_t>(p)]; }
  std::size_t end(int p) const { return end_[static_cast<std::size_t>(p)]; }

private:
  std::vector<std::size_t> first_, end_;
};

namespace detail {
// chunk_body(c) for every chunk of a vector of n values, on `team`, in the
// pieces of `layout` (the default ones when it is empty).
template <class ChunkBody>
void run_chunks(ThreadTeam& team, std::size_t n, const ChunkPieces& layout, ChunkBody& chunk_body) {
  if (!layout.empty()) {
    auto piece = [&](int p) {
      for (std::size_t c = layout.first(p); c < layout.end(p); ++c) chunk_body(c);
    };
    team.run(piece, layout.pieces());
    return;
  }
  const std::size_t chunks = chunk_count(n);
  const std::size_t per = chunks_per_piece(chunks);
  auto piece = [&](int p) {
    const std::size_t first = static_cast<std::size_t>(p) * per;
    for (std::size_t c = first; c < first + per && c < chunks; ++c) chunk_body(c);
  };
  team.run(piece, static_cast<int>((chunks + per - 1) / per));
}
}  // namespace detail

// body(begin, end) for every chunk of a vector of n values, on `team` (in the
// pieces of `layout`).
template <class Body>
void for_chunks(ThreadTeam& team, std::size_t n, Body&& body, const ChunkPieces& layout = {}) {
  auto chunk_body = [&](std::size_t c) {
    std::size_t begin, end;
    chunk_range(n, c, begin, end);
    body(begin, end);
  };
  detail::run_chunks(team, n, layout, chunk_body);
}

// The sum over a vector of n values in the fixed partition: chunk(begin, end)
// returns one chunk's sum (chunk_sum of its terms, and any element-wise update
// of the same pass), run on `team` (in the pieces of `layout`); `sums` holds
// at least chunk_count(n) values (work).
template <class Chunk>
double fixed_sum(ThreadTeam& team, std::size_t n, std::span<double> sums, Chunk&& chunk,
                 const ChunkPieces& layout = {}) {
  auto chunk_body = [&](std::size_t c) {
    std::size_t begin, end;
    chunk_range(n, c, begin, end);
    sums[c] = chunk(begin, end);
  };
  detail::run_chunks(team, n, layout, chunk_body);
  return chunk_total(sums.first(chunk_count(n)));
}

}  // namespace wexla::parallel

#pragma GCC diagnostic pop
