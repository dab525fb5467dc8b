// A surface in a shared library: the example library (the charge model written
// as a user would) gives the built-in model's bits through the loading path,
// and libraries a user might give by mistake are refused with a message that
// names the file and says what was expected.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "common/fatal.h"
#include "dipole/body_frame.h"
#include "dipole/charges.h"
#include "dipole/library.h"
#include "tests/support/temp_folder.h"

namespace wexla::dipole {
namespace {

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(DipoleLibrary, ExampleGivesTheBuiltInChargesBitForBit) {
  const Library example(DIPOLE_EXAMPLE_LIBRARY);
  EXPECT_EQ(example.name(), DIPOLE_EXAMPLE_LIBRARY);
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> length(0.8, 4.0), cosine(-1.0, 1.0);
  constexpr int kPoints = 5000;
  std::vector<double> r1(kPoints), r2(kPoints), c(kPoints);
  for (int i = 0; i < kPoints; ++i) r1[i] = length(random), r2[i] = length(random), c[i] = cosine(random);
  c[0] = -1.0, c[1] = 1.0;  // linear and folded: one half-angle factor is zero
  std::vector<double> bis(kPoints), perp(kPoints), lib_bis(kPoints), lib_perp(kPoints);
  Charges().evaluate({r1, r2, c}, {bis, perp});
  example.evaluate({r1, r2, c}, {lib_bis, lib_perp});
  EXPECT_TRUE(same_bits(bis, lib_bis));
  EXPECT_TRUE(same_bits(perp, lib_perp));

  // And in the body frame, as the line strengths take it.
  const AtomMasses hdo{atomic_mass::kD, atomic_mass::kO16, atomic_mass::kH};
  std::vector<double> x(kPoints);
  for (int i = 0; i < kPoints; ++i) x[i] = 0.999 * c[i];
  std::vector<double> z(kPoints), xc(kPoints), lib_z(kPoints), lib_xc(kPoints);
  body_frame_dipole(Charges(), hdo, {r1, r2, x}, {z, xc});
  body_frame_dipole(example, hdo, {r1, r2, x}, {lib_z, lib_xc});
  EXPECT_TRUE(same_bits(z, lib_z));
  EXPECT_TRUE(same_bits(xc, lib_xc));
}

struct Refusal {
  const char* name;
  std::string path;
  int geometries;
  const char* expected;
  bool at_load;  // refused by the constructor, else by the first evaluation
};

TEST(DipoleLibrary, RefusesLibrariesThatCannotServe) {
  const testing::TempFolder folder;
  const std::string text = folder.path("surface.so");
  std::ofstream(text) << "not a library\n";
  const Refusal cases[] = {
      {"missing file", folder.path("none.so"), 6, "cannot be loaded as a shared library", true},
      {"not a library", text, 6, "cannot be loaded as a shared library", true},
      {"no function", DIPOLE_NO_FUNCTION_LIBRARY, 6, "has no function wexla_dipole_surface: expected the C function",
       true},
      {"error code", DIPOLE_ERROR_CODE_LIBRARY, 6, "wexla_dipole_surface returned 7 for 6 geometries: expected 0",
       false},
      {"infinite value", DIPOLE_NOT_FINITE_LIBRARY, 6,
       "wexla_dipole_surface gave a perpendicular component of inf at r1 = 1.3 bohr, r2 = 2.2999999999999998 bohr, "
       "cos HOH = -0.20000000000000001 (geometry 3 of 6): expected finite values in debye",
       false},
      {"value left unwritten", DIPOLE_NOT_FINITE_LIBRARY, 4,
       "wexla_dipole_surface gave a bisector component of nan at r1 = 1.3 bohr", false},
  };
  const std::vector<double> r1{1.1, 1.2, 1.3, 1.4, 1.5, 1.6}, r2{2.1, 2.2, 2.3, 2.4, 2.5, 2.6},
      c{0.0, -0.1, -0.2, -0.3, -0.4, -0.5};
  for (const Refusal& refusal : cases) {
    SCOPED_TRACE(refusal.name);
    const std::size_t n = refusal.geometries;
    const std::span<const double> a(r1.data(), n), b(r2.data(), n), cos(c.data(), n);
    std::vector<double> bis(n), perp(n);
    try {
      const Library library(refusal.path);
      EXPECT_FALSE(refusal.at_load) << "loaded";
      library.evaluate({a, b, cos}, {bis, perp});
      ADD_FAILURE() << "evaluated";
    } catch (const Fatal& fatal) {
      EXPECT_EQ(fatal.status(), kIoStatus);
      EXPECT_EQ(fatal.line().rfind(refusal.path + ": ", 0), 0u) << fatal.line();
      EXPECT_NE(fatal.line().find(refusal.expected), std::string::npos) << fatal.line();
    }
  }
}

}  // namespace
}  // namespace wexla::dipole
