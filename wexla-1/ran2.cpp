#include "wexla-1/ran2.h"

#include <limits>

namespace wexla {
namespace {

constexpr std::int32_t im1 = 2147483563;
constexpr std::int32_t ia1 = 40014;
constexpr std::int32_t iq1 = 53668;
constexpr std::int32_t ir1 = 12211;
constexpr std::int32_t im2 = 2147483399;
constexpr std::int32_t ia2 = 40692;
constexpr std::int32_t iq2 = 52774;
constexpr std::int32_t ir2 = 3791;
constexpr int ntab = 32;
constexpr std::int32_t imm1 = 2147483562;
constexpr std::int32_t ndiv = 67108862;
constexpr double am = 4.656613428188905e-10;
constexpr double rnmx = 0.9999998800000043;
constexpr int warm_up = 8;

static_assert(iq1 == im1 / ia1 && ir1 == im1 % ia1);
static_assert(iq2 == im2 / ia2 && ir2 == im2 % ia2);
static_assert(ndiv == 1 + imm1 / ntab && imm1 == im1 - 1);

// x' = a x mod m by Schrage's method: a (x mod q) - r (x / q), each term within
// 32 bits, brought back into range by one addition of m.
template <std::int32_t a, std::int32_t m, std::int32_t q, std::int32_t r>
std::int32_t schrage(std::int32_t x) {
  const std::int32_t h = x / q;
  x = a * (x - h * q) - h * r;
  if (x < 0) x += m;
  return x;
}

std::int32_t first(std::int32_t x) { return schrage<ia1, im1, iq1, ir1>(x); }
std::int32_t second(std::int32_t x) { return schrage<ia2, im2, iq2, ir2>(x); }

Ran2State own_state;

}  // namespace

Ran2State& ran2_state() { return own_state; }

double ran2(std::int32_t& idum, Ran2State& s) {
  if (idum <= 0) {
    // The negation of the most negative value does not fit; like 0 it seeds with 1.
    idum = idum == std::numeric_limits<std::int32_t>::min() || idum == 0 ? 1 : -idum;
    s.idum2 = idum;
    for (int j = ntab + warm_up; j >= 1; --j) {
      idum = first(idum);
      if (j <= ntab) s.iv[j - 1] = idum;
    }
    s.iy = s.iv[0];
  }
  idum = first(idum);
  s.idum2 = second(s.idum2);
  const int j = s.iy / ndiv;  // 0-based table index, 0..31
  s.iy = s.iv[j] - s.idum2;
  s.iv[j] = idum;
  if (s.iy < 1) s.iy += imm1;
  const double x = am * static_cast<double>(s.iy);
  return x > rnmx ? rnmx : x;
}

double ran2(std::int32_t& idum) { return ran2(idum, own_state); }

}  // namespace wexla
