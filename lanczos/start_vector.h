#pragma once
// A reproducible pseudo-random start vector for the recursion.
//
// The integers of the splitmix64 sequence of `seed` (state += 0x9E3779B97F4A7C15;
// z = state; z = (z ^ z >> 30) * 0xBF58476D1CE4E5B9; z = (z ^ z >> 27) *
// 0x94D049BB133111EB; z ^ z >> 31), the top 53 bits of each scaled to [0, 1),
// then 2 u - 1 in [-1, 1). The vector is normalised: its squared norm summed
// serially in ascending order, each element divided by the square root. Integer
// arithmetic and exact scalings only, so the same seed gives the same bits on
// every machine. q.size() >= 1.
#include <cstdint>
#include <span>

namespace wexla::lanczos {

void start_vector(std::uint64_t seed, std::span<double> q);

}  // namespace wexla::lanczos
