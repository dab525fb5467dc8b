#include "wexla-3d/save_states.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/fatal.h"
#include "common/output_file.h"
#include "common/version.h"
#include "output/json.h"
#include "output/npy.h"

namespace wexla::app3d {

using output::json_bool;
using output::json_number;
using output::json_string;

namespace {

constexpr rovib::Block kBlocks[2] = {rovib::Block::a1, rovib::Block::b2};

const char* kLayout =
    "radial_points.npy: the nr radial points r_i (bohr), the same for R1 and R2; radial_weights.npy: their "
    "quadrature weights (bohr). angular_points.npy: the nx points x_k, the cosine of the angle between the Radau "
    "vectors, ascending; angular_weights.npy: their Gauss-Legendre weights (summing to 2). S_pairs.npy (S = A1, "
    "B2): one row (i, j) per block function, 0-based radial indices, i >= j for A1, i > j for B2. S_vectors.npy: "
    "shape (levels, pairs, nx), element [n, p, k] the coefficient of the n-th level of the block (its row in "
    "levels) on |i i k> when i = j and on (|i j k> + |j i k>)/sqrt(2) (A1) or (|i j k> - |j i k>)/sqrt(2) (B2) "
    "when i > j, (i, j) row p of S_pairs.npy; the sum of the squares of each level is 1. On the full grid the "
    "coefficient c(i, j, k) is v[n, p, k] for i = j, v[n, p, k]/sqrt(2) at (i, j, k) and +v[n, p, k]/sqrt(2) (A1) "
    "or -v[n, p, k]/sqrt(2) (B2) at (j, i, k): c^2 is the probability of the grid point, the expectation of a "
    "function f(R1, R2, x) is the sum of c^2 f over the points, a matrix element between two levels the sum of "
    "c c' f, and the wavefunction's value at the point is c/sqrt(w_i w_j w_k).";

std::string file_name(rovib::Block b, const char* what) { return std::string(rovib::block_name(b)) + "_" + what; }

void write_array(const std::string& dir, const std::string& name, std::span<const double> values) {
  OutputFile f(dir + "/" + name, OutputFile::Mode::binary);
  const std::array<std::size_t, 1> shape = {values.size()};
  output::write_npy(f, shape, values);
  f.close();
}

}  // namespace

void prepare_states_folder(const std::string& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) io_error(dir, "cannot be created as the folder of --save-states: " + error.message());
  if (!std::filesystem::is_directory(dir, error)) io_error(dir, "is not a folder (--save-states)");
  // The index is opened without emptying it: an earlier run's stays as it was
  // until this one replaces it.
  OutputFile probe(dir + "/index.json", OutputFile::Mode::text, OutputFile::Start::keep);
  probe.close();
}

void save_states(const std::string& dir, const rovib::Basis& basis, const problem::Table& table,
                 std::span<const lanczos::Level> levels) {
  const int nr = basis.nr(), nx = basis.nx();
  write_array(dir, "radial_points.npy", basis.r());
  write_array(dir, "radial_weights.npy", basis.r_weights());
  write_array(dir, "angular_points.npy", basis.x());
  write_array(dir, "angular_weights.npy", basis.x_weights());

  std::array<int, 2> count{};
  std::vector<int> row_in_block(levels.size());
  for (std::size_t n = 0; n < levels.size(); ++n) row_in_block[n] = count[levels[n].block]++;
  for (int b = 0; b < 2; ++b) {
    const rovib::Block block = kBlocks[b];
    const int pairs = basis.pairs(block);
    std::vector<std::int64_t> ij;
    ij.reserve(static_cast<std::size_t>(pairs) * 2);
    for (int i = 0; i < nr; ++i) {
      for (int j = 0; j < (block == rovib::Block::a1 ? i + 1 : i); ++j) {
        ij.push_back(i);
        ij.push_back(j);
      }
    }
    OutputFile p(dir + "/" + file_name(block, "pairs.npy"), OutputFile::Mode::binary);
    const std::array<std::size_t, 2> pair_shape = {static_cast<std::size_t>(pairs), 2};
    output::write_npy(p, pair_shape, ij);
    p.close();
    OutputFile v(dir + "/" + file_name(block, "vectors.npy"), OutputFile::Mode::binary);
    const std::array<std::size_t, 3> shape = {static_cast<std::size_t>(count[b]), static_cast<std::size_t>(pairs),
                                              static_cast<std::size_t>(nx)};
    output::write_npy_header(v, "<f8", shape);
    for (const lanczos::Level& level : levels) {
      if (level.block == b) output::write_npy_values(v, level.vector);
    }
    v.close();
  }

  OutputFile index(dir + "/index.json");
  const rovib::BasisParameters& g = table.basis();
  index.line("{");
  index.line("  \"program\": {\"name\": \"wexla-3d\", \"version\": " + json_string(std::string(kVersion)) + "},");
  if (!table.molecule().is_water()) {
    // Water's index keeps its bytes; another molecule is named with its masses.
    const rovib::Isotopologue& m = table.molecule();
    index.line("  \"molecule\": {\"name\": " + json_string(m.name) + ", \"masses_amu\": [" + json_number(m.m1) + ", " +
               json_number(m.m2) + ", " + json_number(m.m3) + "], \"symmetry_group\": " + json_string(m.group()) +
               "},");
  }
  index.line("  \"grid\": {\"nr_primitive\": " + std::to_string(g.nr_primitive) + ", \"r_min_bohr\": " +
             json_number(g.r_min) + ", \"r_max_bohr\": " + json_number(g.r_max) + ", \"nr\": " + std::to_string(nr) +
             ", \"nx\": " + std::to_string(nx) + ", \"ceiling_hartree\": " + json_number(g.ceiling) + "},");
  index.line("  \"limit_cm1\": " + json_number(table.limit_cm1) + ",");
  index.line("  \"layout\": " + json_string(kLayout) + ",");
  index.line(
      "  \"files\": {\"radial_points\": \"radial_points.npy\", \"radial_weights\": \"radial_weights.npy\", "
      "\"angular_points\": \"angular_points.npy\", \"angular_weights\": \"angular_weights.npy\"},");
  index.line("  \"blocks\": [");
  for (int b = 0; b < 2; ++b) {
    const rovib::Block block = kBlocks[b];
    const int pairs = basis.pairs(block);
    index.line("    {\"symmetry\": " + json_string(rovib::block_name(block)) +
               ", \"pairs_file\": " + json_string(file_name(block, "pairs.npy")) + ", \"vectors_file\": " +
               json_string(file_name(block, "vectors.npy")) + ", \"pairs\": " + std::to_string(pairs) +
               ", \"levels\": " + std::to_string(count[b]) + ", \"shape\": [" + std::to_string(count[b]) + ", " +
               std::to_string(pairs) + ", " + std::to_string(nx) + "]}" + (b == 0 ? "," : ""));
  }
  index.line("  ],");
  index.line("  \"levels\": [");
  for (std::size_t n = 0; n < table.rows.size(); ++n) {
    const problem::LevelRow& r = table.rows[n];
    index.line("    {\"number\": " + std::to_string(r.number) + ", \"energy_cm1\": " + json_number(r.energy_cm1) +
               ", \"above_lowest_cm1\": " + json_number(r.above_lowest_cm1) +
               ", \"symmetry\": " + json_string(r.symmetry) + ", \"v1\": " + std::to_string(r.label.v1) +
               ", \"v2\": " + std::to_string(r.label.v2) + ", \"v3\": " + std::to_string(r.label.v3) +
               ", \"uncertain\": " + json_bool(r.label.uncertain()) +
               ", \"uncertain_reason\": " + json_string(assignment::reason_text(r.label.reasons, " ")) +
               ", \"weight\": " + json_number(r.label.weight) +
               ", \"file\": " + json_string(file_name(*r.key.exchange, "vectors.npy")) +
               ", \"row\": " + std::to_string(row_in_block[n]) + "}" + (n + 1 < table.rows.size() ? "," : ""));
  }
  index.line("  ]");
  index.line("}");
  index.close();
}

}  // namespace wexla::app3d
