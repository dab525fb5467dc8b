#pragma once
// Uniform random numbers in (0, 1): a combined multiplicative congruential
// generator with a 32-entry shuffle table.
//
// Two generators, x' = 40014 x mod 2147483563 and y' = 40692 y mod 2147483399,
// run side by side. Values of the first pass through a shuffle table of 32
// entries; the value of the second is subtracted from the entry drawn. Every
// product is formed by Schrage's method (x = q h + r with the quotient q and
// remainder r of modulus / multiplier), so all arithmetic stays within 32-bit
// signed integers and the sequence is the same on every machine.
#include <array>
#include <cstdint>

namespace wexla {

// The generator's state besides the caller's idum.
struct Ran2State {
  std::int32_t idum2 = 123456789;     // state of the second generator
  std::array<std::int32_t, 32> iv{};  // shuffle table, iv(1..32) at iv[0..31]
  std::int32_t iy = 0;                // last value taken from the table
};

// The state ran2(idum) uses and updates. It starts as Ran2State{} at program
// start and persists for the whole run; tests read it and may set it.
Ran2State& ran2_state();

// One uniform number, between 4.656613428188905e-10 and 0.9999998800000043
// inclusive. `idum` is the state of the first generator: a value of zero or
// below (re)initialises the generator from its magnitude (0 and the most
// negative value act as 1), discarding the table; a positive value continues
// the sequence. Overwrites idum and `state`; no other effect. O(1) per call, 40
// Schrage steps on initialisation.
double ran2(std::int32_t& idum, Ran2State& state);

// The same on the generator's own state ran2_state().
double ran2(std::int32_t& idum);

}  // namespace wexla
