// wexla3d-rotation-levels --J N [--limit CM1] [--threads T]: the levels of
// both parity blocks of J = N (1 .. 7) on wexla-3d's default grid up to CM1
// (default 2000) above the J = 0 ground level, by the system's Lanczos solver
// with the rotational Hamiltonian; the same blocks and settings as wexla3d-
// dump-grid --J N writes them. A stand-in for the program's rotational run
// where it is not built (tools/peer_compare_rotation.sh), without labels.
//
// Prints CSV: J,parity,energy_cm1,above_ground_cm1,bound_cm1, one line per
// level in ascending energy; status 3 when a block did not converge.
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/fatal.h"
#include "lanczos/solver.h"
#include "potential/bdata.h"
#include "rovib/masses.h"
#include "rovib/rotational_basis.h"
#include "rovib/rotational_hamiltonian.h"

namespace {

[[noreturn]] void refuse(std::string_view option, std::string_view value, const std::string& expected) {
  std::string what = "'";
  what.append(value);
  what += "': expected ";
  what += expected;
  wexla::io_error(option, what);
}

double cm1(std::string_view option, std::string_view s) {
  double value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size() || !(value >= 0 && value <= 1e6))
    refuse(option, s, "a number of cm-1, 0 .. 1e6");
  return value;
}

int whole(std::string_view option, std::string_view s, int lo, int hi) {
  int value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size() || value < lo || value > hi)
    refuse(option, s, "a whole number " + std::to_string(lo) + " .. " + std::to_string(hi));
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  return wexla::run_program("wexla3d-rotation-levels", [&] {
    int j = -1;
    wexla::lanczos::Settings s;
    s.limit_cm1 = 2000.0;
    for (int i = 1; i < argc; ++i) {
      const std::string_view a = argv[i];
      if (i + 1 >= argc) wexla::io_error(a, "expected a value after it");
      const std::string_view v = argv[++i];
      if (a == "--J") j = whole(a, v, 1, wexla::rovib::kMaxJ);
      else if (a == "--limit") s.limit_cm1 = cm1(a, v);
      else if (a == "--threads") s.threads = whole(a, v, 1, 1024);
      else wexla::io_error(a, "unknown option: expected --J N, --limit CM1, --threads T");
    }
    if (j < 0) wexla::io_error("command line", "expected --J N");
    s.page_ahead = s.threads >= 2;
    wexla::complete_bdata();

    const wexla::rovib::Masses water = wexla::rovib::Masses::water();
    const wexla::rovib::RotationalParameters rp;
    const int kinds[][2] = {{0, 0}, {j, 1}, {j, 0}};  // J, parity flag; J = 0 fixes the limit
    std::vector<std::unique_ptr<wexla::rovib::RotationalBasis>> bases;
    std::vector<std::unique_ptr<wexla::rovib::RotationalHamiltonian>> ops;
    std::vector<wexla::lanczos::Block> blocks;
    for (const auto& kind : kinds) {
      bases.push_back(
          std::make_unique<wexla::rovib::RotationalBasis>(wexla::rovib::rotational_basis(water, rp, kind[0], kind[1])));
      ops.push_back(std::make_unique<wexla::rovib::RotationalHamiltonian>(*bases.back()));
      blocks.push_back({ops.back().get(), 1 + blocks.size(), kind[0] != j});
    }
    const wexla::lanczos::Spectrum spectrum = wexla::lanczos::solve_spectrum(blocks, s);
    std::printf("J,parity,energy_cm1,above_ground_cm1,bound_cm1\n");
    for (const wexla::lanczos::Level& l : spectrum.levels) {
      const wexla::rovib::RotationalBasis& b = *bases[static_cast<std::size_t>(l.block)];
      std::printf("%d,%s,%.6f,%.6f,%.2e\n", b.J(), b.parity() > 0 ? "+" : "-", l.energy * wexla::kAutocm,
                  (l.energy - spectrum.lowest) * wexla::kAutocm, l.bound * wexla::kAutocm);
    }
    return spectrum.converged() ? 0 : wexla::kIncompleteStatus;
  });
}
