/*
 * Saves the eigenvectors of a run, with the grids and matrices needed to use them, as .npy arrays
 * and an index.json that describes them. The constructor fixes the file names, prepare tries each
 * path before the work, and on_block writes the arrays of a finished block, the shared grids along
 * with the first block that needs them. The files stay open in files_ until on_end has written the
 * index and moves them into place together. Only then are files removed that an earlier index
 * named and this run did not write. Two layouts exist, half grids and (J, parity) blocks, chosen
 * once by half_.
 */
#include "wexla-3d/save_states.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>
#include <utility>

#include "angular/point_weights.h"
#include "common/fatal.h"
#include "common/file_identity.h"
#include "common/format.h"
#include "common/version.h"
#include "output/json.h"
#include "output/npy.h"
#include "output/states_file.h"
#include "potential/constants.h"
#include "wexla-3d/outputs.h"

namespace wexla::app3d {

using output::json_bool;
using output::json_number;
using output::json_string;

namespace {

// The position here is also the block number by which write_half_index counts the rows, so the
// order must match the problem's: A1 is 0, B2 is 1.
constexpr rovib::Block kHalfBlocks[2] = {rovib::Block::a1, rovib::Block::b2};

// Goes into the index as the reader's only account of the arrays there. It has to change together
// with write_half: the order of the pairs, the axes and the normalisation are stated here in
// words.
const char* kHalfLayout =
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

// The counterpart for write_blocks. The axis orders, the row-major matrices and the index m of the
// couplings given here must stay those that function writes.
const char* kBlocksLayout =
    "Every array little-endian float64 in C order; a matrix's element [a, b] is its row a, column b. files: the "
    "radial grids of R1 (nr1 points, mass m1) and R2 (nr2 points, mass m3), one file for both when the end masses "
    "are equal: points (bohr), quadrature weights (bohr), the kinetic matrix -1/(2m) d^2/dR^2 (hartree) and g = "
    "1/(2 m R^2) (hartree). angular[k]: block k's n angular points x (the cosine of the angle between the Radau "
    "vectors, ascending; the Gauss points of the functions of order k, the same in every J), their weights w (a "
    "point function's value at its own point is 1/sqrt(w); summing to 2 for k = 0), the angular kinetic matrix t_k "
    "(n, n) and the potential V_k (nr1, nr2, n), capped at the ceiling (hartree). blocks: each (J, parity) block "
    "with the projections k = kmin .. J; vectors_file (levels, J - kmin + 1, nr1, nr2, n): element [s, k - kmin, i, "
    "j, a] the coefficient of the block's s-th level (ascending energy) on the product of the rotational function "
    "k (the Wang combination of +-k of the block's parity), R1_i, R2_j and block k's point x_a, each level "
    "normalised; up_file [m] (n, n) the coupling of block kmin + m + 1 with block kmin + m, down_file [m] the "
    "coupling of block kmin + m with block kmin + m + 1 (up transposed to rounding). c^2 is the probability of a "
    "point; the value there of the block-k part of the wavefunction (times R1 R2) is c/sqrt(w1_i w2_j w_a). "
    "states: one entry per level in the order of the states file (--states): its id there, its block (the index "
    "in blocks) and row.";

// Lets a reader rebuild an energy from the saved arrays alone. The diagonal g2 term for J = 2, k =
// 1 has the factor 2 * 3 - 2 * 1 = 4.
const char* kHamiltonian =
    "On the wavefunction times R1 R2, in hartree: (H c)_k = T1 c_k + T2 c_k + (g1 + g2) t_k c_k + (V_k + g2 "
    "(J (J + 1) - 2 k^2)) c_k - g2 up(k - 1) c_(k-1) - g2 down(k + 1) c_(k+1), with T1 acting on the R1 index, T2 "
    "on the R2 index, t_k and the couplings on the angular index, g1 and g2 multiplying along R1 and R2; a level's "
    "energy is c.(H c) (times cm1_per_hartree for cm-1).";

std::string half_file(rovib::Block b, const char* what) { return std::string(rovib::block_name(b)) + "_" + what; }

// "07", "12", "100": two digits or more.
std::string two_digits(int n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

// The message of a write that fails part-way, with what it means for the folder.
[[noreturn]] void rethrow_with_folder(const Fatal& e, const std::string& dir) {
  // The exit status of the first error is kept and only its text grows. The added words hold
  // because the files are moved into the folder by commit_together alone, which is called outside
  // guarded.
  throw Fatal(
      e.line() + "; nothing of this run was moved into the folder of --save-states " + dir + ", which is as it was",
      e.status());
}

template <class Work>
void guarded(const std::string& dir, Work&& work) {
  // Only Fatal is caught and reworded; an exception of another type passes through unchanged.
  try {
    work();
  } catch (const Fatal& e) {
    rethrow_with_folder(e, dir);
  }
}

void write_vector(OutputFile& f, std::span<const double> values) {
  const std::array<std::size_t, 1> shape = {values.size()};
  output::write_npy(f, shape, values);
}

// An n x n column-major matrix as its rows, one after the other (C order).
void write_rows(OutputFile& f, std::span<const double> column_major, int n) {
  std::vector<double> rows(column_major.size());
  // Element (a, b) lies at a + n b in the input and at a n + b in the output: with n = 3, element
  // (1, 2) moves from position 7 to position 5.
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b)
      rows[static_cast<std::size_t>(a) * n + b] = column_major[a + static_cast<std::size_t>(n) * b];
  output::write_npy_values(f, rows);
}

// The header is written apart from the rows so that write_rows can also be called repeatedly under
// one header, as for the stacked coupling matrices.
void write_matrix(OutputFile& f, std::span<const double> column_major, int n) {
  const std::array<std::size_t, 2> shape = {static_cast<std::size_t>(n), static_cast<std::size_t>(n)};
  output::write_npy_header(f, "<f8", shape);
  write_rows(f, column_major, n);
}

// The .npy names that an earlier index of this program in the folder named:
// every JSON string that is a plain file name ending in ".npy". Nothing when
// there is no such index.
std::vector<std::string> earlier_files(const std::string& index_path) {
  // With an error code the test gives false for a path that cannot be examined, where the other
  // overload would throw.
  std::error_code error;
  if (!std::filesystem::is_regular_file(index_path, error)) return {};
  std::ifstream in(index_path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // This text must match, byte for byte, the start of the program line that both index writers put
  // out. If its spacing or the name changed in one place only, an earlier run's files would no
  // longer be recognised and would stay in the folder. The version is left out of the match, so an
  // index of another version counts too.
  if (text.find("\"program\": {\"name\": \"wexla-3d\"") == std::string::npos) return {};
  std::vector<std::string> names;
  // Quotes are taken in pairs, an opening one and the next one after it; the search then resumes
  // behind the closing quote. Keys and values are both looked at, and the test below picks out the
  // file names.
  for (std::size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 1)) {
    const std::size_t end = text.find('"', at + 1);
    if (end == std::string::npos) break;
    const std::string_view s(text.data() + at + 1, end - at - 1);
    // These names are later removed from the folder, so a name may hold only letters, digits and
    // underscores before the ending. R1_g.npy passes; ../g.npy does not, because of its dots and
    // slash, and neither does .npy with nothing before it.
    const bool plain =
        s.size() > 4 && s.substr(s.size() - 4) == ".npy" && std::all_of(s.begin(), s.end() - 4, [](char c) {
          return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        });
    if (plain) names.emplace_back(s);
    at = end;
  }
  return names;
}

}  // namespace

// For J = 3, parity -1 and up.npy the name is J03_minus_up.npy. The characters used here and in
// projection_file have to stay within those earlier_files accepts, or a later run would not find
// the files again.
std::string block_file(const problem::BlockKey& key, const char* what) {
  return "J" + two_digits(key.j) + (key.parity > 0 ? "_plus_" : "_minus_") + what;
}

// The name carries k but no J, because the arrays of a projection are shared by the blocks that
// contain it: potential and k = 2 give potential_k02.npy.
std::string projection_file(const char* what, int k) { return std::string(what) + "_k" + two_digits(k) + ".npy"; }

// Lists the names a run will write before a block has been solved, so that prepare can try them
// and other outputs can be compared with them. The list must agree with the files the write
// functions open: on_end asserts equal counts, and takes a name in the list as written when it
// removes earlier files.
StatesFolder::StatesFolder(std::string dir, problem::Problem& problem, std::vector<std::string> others)
    : dir_(std::move(dir)), problem_(problem), others_(std::move(others)),
      half_(problem.kind() == problem::Kind::half_grids), one_radial_(problem.exchange_symmetry()) {
  const std::span<const problem::Block> blocks = problem.blocks();
  // -1 stands for a block not saved; 0 is a saved block in which no level was found, and that one
  // still appears in the index.
  block_levels_.assign(blocks.size(), -1);
  if (half_) {
    names_ = {"radial_points.npy", "radial_weights.npy", "angular_points.npy", "angular_weights.npy"};
    for (const rovib::Block b : kHalfBlocks) {
      names_.push_back(half_file(b, "pairs.npy"));
      names_.push_back(half_file(b, "vectors.npy"));
    }
  } else {
    // With exchange symmetry both distances have the same grid, so one set named radial serves for
    // both; otherwise R1 and R2 get four files each.
    for (const char* grid : one_radial_ ? std::vector<const char*>{"radial"} : std::vector<const char*>{"R1", "R2"}) {
      for (const char* what : {"points", "weights", "kinetic", "g"})
        names_.push_back(std::string(grid) + "_" + what + ".npy");
    }
    // The largest J among the listed blocks sets the projections to save, k = 0 to top. A
    // reference block that is not listed does not count.
    int top = 0;
    for (const problem::Block& b : blocks)
      if (b.listed) top = std::max(top, b.key.j);
    for (int k = 0; k <= top; ++k) {
      for (const char* what : {"angular_points", "angular_weights", "angular_kinetic", "potential"})
        names_.push_back(projection_file(what, k));
    }
    angular_done_.assign(static_cast<std::size_t>(top) + 1, false);
    for (const problem::Block& b : blocks) {
      if (!b.listed) continue;
      for (const char* what : {"vectors.npy", "up.npy", "down.npy"}) names_.push_back(block_file(b.key, what));
    }
  }
  // The name lets prepare try the index like the arrays, and it counts towards the total that
  // on_end checks.
  names_.push_back("index.json");
  for (const std::string& name : names_) paths_.push_back(dir_ + "/" + name);
}

StatesFolder::~StatesFolder() = default;

void StatesFolder::prepare() {
  std::error_code error;
  std::filesystem::create_directories(dir_, error);
  if (error) io_error(dir_, "cannot be created as the folder of --save-states: " + error.message());
  if (!std::filesystem::is_directory(dir_, error)) io_error(dir_, "is not a folder (--save-states)");
  // Each file opened without emptying it and given up at once: the checks of
  // a replacement, an earlier file staying as it was.
  for (const std::string& path : paths_) {
    OutputFile probe(path, OutputFile::Mode::binary, OutputFile::Start::keep);
    probe.abandon();
  }
}

// The new file is owned by files_ and stays there after complete(), waiting for the common move in
// on_end. The reference remains valid while further files are opened, since the vector holds
// pointers and not the files themselves.
OutputFile& StatesFolder::open(const std::string& name) {
  files_.push_back(std::make_unique<OutputFile>(dir_ + "/" + name, OutputFile::Mode::binary));
  return *files_.back();
}

void StatesFolder::on_block(const problem::FinishedBlock& block) {
  // A block run only as a reference writes nothing and keeps its -1 in block_levels_, which leaves
  // it out of the index.
  if (!block.block->listed) return;
  guarded(dir_, [&] {
    if (half_) {
      write_half(block);
    } else {
      write_blocks(block);
    }
  });
  // Set once the arrays have been written without an error; the index takes its level counts and
  // shapes from here.
  block_levels_[static_cast<std::size_t>(block.index)] = static_cast<int>(block.levels.size());
}

void StatesFolder::write_half(const problem::FinishedBlock& finished) {
  const rovib::Basis& basis = *finished.half_basis;
  const int nr = basis.nr(), nx = basis.nx();
  // The two half-grid blocks share their radial and angular points, so whichever is finished first
  // writes them.
  if (!grid_written_) {
    const std::pair<const char*, std::span<const double>> grid[] = {{"radial_points.npy", basis.r()},
                                                                    {"radial_weights.npy", basis.r_weights()},
                                                                    {"angular_points.npy", basis.x()},
                                                                    {"angular_weights.npy", basis.x_weights()}};
    for (const auto& [name, values] : grid) {
      OutputFile& f = open(name);
      write_vector(f, values);
      f.complete();
    }
    grid_written_ = true;
  }
  // A block of the half grids must carry its exchange symmetry in the key; it is read here without
  // a test.
  const rovib::Block block = *finished.block->key.exchange;
  const int pairs = basis.pairs(block);
  std::vector<std::int64_t> ij;
  ij.reserve(static_cast<std::size_t>(pairs) * 2);
  // The order of this loop is the meaning of the pair axis in the vectors file. With nr = 3, A1
  // gives (0,0), (1,0), (1,1), (2,0), (2,1), (2,2), and B2, without the diagonal, (1,0), (2,0),
  // (2,1).
  for (int i = 0; i < nr; ++i) {
    for (int j = 0; j < (block == rovib::Block::a1 ? i + 1 : i); ++j) {
      ij.push_back(i);
      ij.push_back(j);
    }
  }
  OutputFile& p = open(half_file(block, "pairs.npy"));
  const std::array<std::size_t, 2> pair_shape = {static_cast<std::size_t>(pairs), 2};
  output::write_npy(p, pair_shape, ij);
  p.complete();
  OutputFile& v = open(half_file(block, "vectors.npy"));
  const std::array<std::size_t, 3> shape = {finished.levels.size(), static_cast<std::size_t>(pairs),
                                            static_cast<std::size_t>(nx)};
  output::write_npy_header(v, "<f8", shape);
  // The vectors go out one after another under a single header and without reordering. Each must
  // therefore hold pairs * nx values with the angular index running fastest, in the pair order
  // written above.
  for (const lanczos::Level& level : finished.levels) output::write_npy_values(v, level.vector);
  v.complete();
}

void StatesFolder::write_blocks(const problem::FinishedBlock& finished) {
  const rovib::RotationalBasis& basis = *finished.basis;
  const int nr1 = basis.nr1(), nr2 = basis.nr2(), n = basis.n();
  // The radial arrays do not depend on J or parity, so the first saved block writes them for all.
  // The weights come from the problem's grids, the other arrays from the basis.
  if (!grid_written_) {
    const rovib::RadauGrids& grids = problem_.radial_grids();
    struct Grid {
      const char* name;
      std::span<const double> points, weights, kinetic, g;
    };
    std::vector<Grid> radial = {{one_radial_ ? "radial" : "R1", basis.r1(), grids.r1.weights, basis.t1(), basis.g1()}};
    // The R2 arrays are written only where they differ from those of R1; otherwise the index
    // points both distances to the radial files.
    if (!one_radial_) radial.push_back({"R2", basis.r2(), grids.r2.weights, basis.t2(), basis.g2()});
    for (const Grid& g : radial) {
      const std::string stem = std::string(g.name) + "_";
      for (const auto& [what, values] : {std::pair{"points", g.points}, {"weights", g.weights}, {"g", g.g}}) {
        OutputFile& f = open(stem + what + ".npy");
        write_vector(f, values);
        f.complete();
      }
      OutputFile& t = open(stem + "kinetic.npy");
      // The size is taken from the grid's own points, because R1 and R2 may have different numbers
      // of them.
      write_matrix(t, g.kinetic, static_cast<int>(g.points.size()));
      t.complete();
    }
    grid_written_ = true;
  }
  const rovib::AngularBlocks& angular = basis.angular();
  std::vector<double> w(static_cast<std::size_t>(n));
  for (int k = basis.kmin(); k <= basis.J(); ++k) {
    // A projection has the same points, kinetic matrix and potential in every block that contains
    // it, so the first such block writes them. If J = 1 with parity + (k = 1) is finished first, J
    // = 1 with parity - (k = 0 and 1) adds only k = 0.
    if (angular_done_[static_cast<std::size_t>(k)]) continue;
    OutputFile& x = open(projection_file("angular_points", k));
    write_vector(x, angular.x(k));
    x.complete();
    // Fills the one buffer w anew for each k; the weights depend on k as well as on the points.
    point_weights(k, angular.x(k), w);
    OutputFile& wf = open(projection_file("angular_weights", k));
    write_vector(wf, w);
    wf.complete();
    OutputFile& t = open(projection_file("angular_kinetic", k));
    write_matrix(t, angular.t(k), n);
    t.complete();
    OutputFile& v = open(projection_file("potential", k));
    const std::array<std::size_t, 3> shape = {static_cast<std::size_t>(nr1), static_cast<std::size_t>(nr2),
                                              static_cast<std::size_t>(n)};
    output::write_npy(v, shape, basis.v(k));
    v.complete();
    angular_done_[static_cast<std::size_t>(k)] = true;
  }

  const problem::BlockKey& key = finished.block->key;
  OutputFile& vectors = open(block_file(key, "vectors.npy"));
  // The second axis is k - kmin, with one entry per projection of the block. The level vectors are
  // copied as they are, so their own order has to be k, R1, R2, angular point, the last running
  // fastest.
  const std::array<std::size_t, 5> shape = {finished.levels.size(), static_cast<std::size_t>(basis.blocks()),
                                            static_cast<std::size_t>(nr1), static_cast<std::size_t>(nr2),
                                            static_cast<std::size_t>(n)};
  output::write_npy_header(vectors, "<f8", shape);
  for (const lanczos::Level& level : finished.levels) output::write_npy_values(vectors, level.vector);
  vectors.complete();
  // A block with p projections has p - 1 couplings between neighbours. With a single projection,
  // as for J = 0, the first dimension is 0, both loops below run zero times and the files hold a
  // header alone.
  const std::array<std::size_t, 3> coupling_shape = {static_cast<std::size_t>(basis.blocks() - 1),
                                                     static_cast<std::size_t>(n), static_cast<std::size_t>(n)};
  OutputFile& up = open(block_file(key, "up.npy"));
  output::write_npy_header(up, "<f8", coupling_shape);
  // Entry m of the file is up(kmin + m), the coupling between projections kmin + m and kmin + m +
  // 1. For kmin = 0 and J = 2 the entries are up(0) and up(1).
  for (int k = basis.kmin(); k < basis.J(); ++k) write_rows(up, angular.up(k), n);
  up.complete();
  OutputFile& down = open(block_file(key, "down.npy"));
  output::write_npy_header(down, "<f8", coupling_shape);
  // Starts one projection higher, so that entry m belongs to the same pair of neighbours as entry
  // m of the up file: for kmin = 0 and J = 2 the entries are down(1) and down(2).
  for (int k = basis.kmin() + 1; k <= basis.J(); ++k) write_rows(down, angular.down(k), n);
  down.complete();
}

void StatesFolder::on_end(const problem::Table& table) {
  // Read before the new index is opened and moved into place at the same path, since the earlier
  // names would be lost after that.
  const std::vector<std::string> earlier = earlier_files(dir_ + "/index.json");
  guarded(dir_, [&] {
    OutputFile& index = open("index.json");
    if (half_) {
      write_half_index(table, index);
    } else {
      write_blocks_index(table, index);
    }
  });
  // Every file the index names is there: each block of the problem was handed over.
  assert(files_.size() == names_.size());
  std::vector<OutputFile*> group;
  for (const std::unique_ptr<OutputFile>& f : files_) group.push_back(f.get());
  // Outside guarded on purpose of its message: that says nothing was moved into the folder, which
  // need not hold once the moves have begun.
  commit_together(group);
  files_.clear();

  // The earlier run's files that this one did not write.
  const std::set<std::string> written(names_.begin(), names_.end());
  // Descriptors 1 and 2 are the standard output and the error stream. An earlier array to which
  // one of them is now redirected must not be removed.
  const FileIdentity out = FileIdentity::of_descriptor(1), err = FileIdentity::of_descriptor(2);
  for (const std::string& name : earlier) {
    if (written.count(name) != 0) continue;
    const std::string path = dir_ + "/" + name;
    const FileIdentity file = FileIdentity::of_path(path);
    bool kept = file.collides_with(out) || file.collides_with(err);
    // The same holds for the other outputs of this run, one of which may have been given the path
    // of an earlier array. The files themselves are compared, so a different spelling of the path
    // makes no difference.
    for (const std::string& other : others_) kept = kept || same_regular_file(path, other);
    std::error_code error;
    // The error is dropped: the new files are in place by now, and an old file that cannot be
    // removed just stays.
    if (!kept) std::filesystem::remove(path, error);
  }
}

void StatesFolder::write_half_index(const problem::Table& table, OutputFile& index) const {
  // Levels per half-grid block. The block number of a row indexes this array directly, so it has
  // to be 0 or 1.
  std::array<int, 2> count{};
  for (const problem::LevelRow& r : table.rows) ++count[r.block];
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
             json_number(g.r_min) + ", \"r_max_bohr\": " + json_number(g.r_max) + ", \"nr\": " + std::to_string(g.nr) +
             ", \"nx\": " + std::to_string(g.nx) + ", \"ceiling_hartree\": " + json_number(g.ceiling) + "},");
  index.line("  \"limit_cm1\": " + json_number(table.limit_cm1) + ",");
  index.line("  \"layout\": " + json_string(kHalfLayout) + ",");
  index.line(
      "  \"files\": {\"radial_points\": \"radial_points.npy\", \"radial_weights\": \"radial_weights.npy\", "
      "\"angular_points\": \"angular_points.npy\", \"angular_weights\": \"angular_weights.npy\"},");
  index.line("  \"blocks\": [");
  for (int b = 0; b < 2; ++b) {
    const rovib::Block block = kHalfBlocks[b];
    // The lengths of the pair lists of write_half, with and without the diagonal: nr = 40 gives
    // 820 for A1 and 780 for B2. Both blocks are listed even when one has no levels, its shape
    // then starting with 0.
    const int pairs = block == rovib::Block::a1 ? g.nr * (g.nr + 1) / 2 : g.nr * (g.nr - 1) / 2;
    index.line("    {\"symmetry\": " + json_string(rovib::block_name(block)) +
               ", \"pairs_file\": " + json_string(half_file(block, "pairs.npy")) + ", \"vectors_file\": " +
               json_string(half_file(block, "vectors.npy")) + ", \"pairs\": " + std::to_string(pairs) +
               ", \"levels\": " + std::to_string(count[b]) + ", \"shape\": [" + std::to_string(count[b]) + ", " +
               std::to_string(pairs) + ", " + std::to_string(g.nx) + "]}" + (b == 0 ? "," : ""));
  }
  index.line("  ],");
  index.line("  \"levels\": [");
  for (std::size_t n = 0; n < table.rows.size(); ++n) {
    const problem::LevelRow& r = table.rows[n];
    // The file and row fields lead from a level to its vector: r.column is the position along the
    // first axis of that block's vectors file. JSON allows no comma after the last entry, hence
    // the test at the end.
    index.line("    {\"number\": " + std::to_string(r.number) + ", \"energy_cm1\": " + json_number(r.energy_cm1) +
               ", \"above_lowest_cm1\": " + json_number(r.above_lowest_cm1) +
               ", \"symmetry\": " + json_string(r.symmetry) + ", \"v1\": " + std::to_string(r.label.v1) +
               ", \"v2\": " + std::to_string(r.label.v2) + ", \"v3\": " + std::to_string(r.label.v3) +
               ", \"uncertain\": " + json_bool(r.label.uncertain()) +
               ", \"uncertain_reason\": " + json_string(assignment::reason_text(r.label.reasons, " ")) +
               ", \"weight\": " + json_number(r.label.weight) +
               ", \"file\": " + json_string(half_file(*r.key.exchange, "vectors.npy")) +
               ", \"row\": " + std::to_string(r.column) + "}" + (n + 1 < table.rows.size() ? "," : ""));
  }
  index.line("  ]");
  index.line("}");
}

void StatesFolder::write_blocks_index(const problem::Table& table, OutputFile& index) const {
  // The saved blocks, in the problem's order, and each row's place in its block.
  std::vector<int> saved_of(block_levels_.size(), -1);
  std::vector<int> saved;
  // Two maps, one the inverse of the other: saved gives the problem's block for a place in the
  // index, saved_of the place for a problem's block. Level counts of -1, 4, 0 give saved = 1, 2
  // and saved_of = -1, 0, 1.
  for (std::size_t b = 0; b < block_levels_.size(); ++b) {
    if (block_levels_[b] < 0) continue;
    saved_of[b] = static_cast<int>(saved.size());
    saved.push_back(static_cast<int>(b));
  }

  const rovib::Isotopologue& m = table.molecule();
  const rovib::MoleculeGrid& grid = table.problem.grid;
  const auto radial_json = [](const rovib::RadialParameters& p) {
    return "{\"nr_primitive\": " + std::to_string(p.nr_primitive) + ", \"r_min_bohr\": " + json_number(p.r_min) +
           ", \"r_max_bohr\": " + json_number(p.r_max) + ", \"points\": " + std::to_string(p.nr) + "}";
  };
  std::string js;
  for (const int j : table.js()) js += (js.empty() ? "" : ", ") + std::to_string(j);
  // A table without a J list is recorded as J = 0, so the array in the index is not empty.
  if (table.js().empty()) js = "0";

  index.line("{");
  index.line("  \"program\": {\"name\": \"wexla-3d\", \"version\": " + json_string(std::string(kVersion)) + "},");
  index.line("  \"molecule\": {\"name\": " + json_string(m.name) + ", \"masses_amu\": [" + json_number(m.m1) + ", " +
             json_number(m.m2) + ", " + json_number(m.m3) + "], \"symmetry_group\": " + json_string(m.group()) + "},");
  index.line("  \"cm1_per_hartree\": " + json_number(kAutocm) + ",");
  index.line("  \"grid\": {\"R1\": " + radial_json(grid.r1()) + ", \"R2\": " + radial_json(grid.r2()) +
             ", \"n_per_k\": " + std::to_string(grid.basis.nx) +
             ", \"ceiling_hartree\": " + json_number(grid.basis.ceiling) + "},");
  index.line("  \"J\": [" + js + "],");
  index.line("  \"limit_cm1\": " + json_number(table.limit_cm1) + ",");
  index.line("  \"ground_cm1\": " + json_number(table.lowest_cm1) + ",");
  index.line("  \"layout\": " + json_string(kBlocksLayout) + ",");
  index.line("  \"hamiltonian\": " + json_string(kHamiltonian) + ",");
  std::string files;
  // The keys for R1 and R2 are written in either case, so a reader needs no special treatment of
  // equal end masses: R1_points and R2_points then both name radial_points.npy.
  for (const char* d : {"R1", "R2"}) {
    const std::string stem = one_radial_ ? std::string("radial_") : std::string(d) + "_";
    for (const char* what : {"points", "weights", "kinetic", "g"}) {
      files += (files.empty() ? "" : ", ") + json_string(std::string(d) + "_" + what) + ": " +
               json_string(stem + what + ".npy");
    }
  }
  index.line("  \"files\": {" + files + "},");
  index.line("  \"angular\": [");
  // One entry per projection from 0 to the largest listed J; the position in the array is k
  // itself.
  for (std::size_t k = 0; k < angular_done_.size(); ++k) {
    const int kk = static_cast<int>(k);
    index.line("    {\"k\": " + std::to_string(k) +
               ", \"points_file\": " + json_string(projection_file("angular_points", kk)) +
               ", \"weights_file\": " + json_string(projection_file("angular_weights", kk)) +
               ", \"kinetic_file\": " + json_string(projection_file("angular_kinetic", kk)) + ", \"potential_file\": " +
               json_string(projection_file("potential", kk)) + "}" + (k + 1 < angular_done_.size() ? "," : ""));
  }
  index.line("  ],");
  index.line("  \"blocks\": [");
  for (std::size_t s = 0; s < saved.size(); ++s) {
    // The runs of the table must be in the order of the problem's blocks, because the block number
    // kept from on_block is used as the index here.
    const problem::Block& b = table.runs[static_cast<std::size_t>(saved[s])].block;
    const int levels = block_levels_[static_cast<std::size_t>(saved[s])];
    index.line(
        "    {\"J\": " + std::to_string(b.key.j) + ", \"parity\": " + json_string(b.key.parity > 0 ? "+" : "-") +
        ", \"kmin\": " + std::to_string(b.kmin) + ", \"projections\": " + std::to_string(b.projections()) +
        ", \"levels\": " + std::to_string(levels) + ", \"shape\": [" + std::to_string(levels) + ", " +
        std::to_string(b.projections()) + ", " + std::to_string(grid.basis.nr) + ", " + std::to_string(grid.nr2) +
        ", " + std::to_string(grid.basis.nx) + "], \"vectors_file\": " + json_string(block_file(b.key, "vectors.npy")) +
        ", \"up_file\": " + json_string(block_file(b.key, "up.npy")) +
        ", \"down_file\": " + json_string(block_file(b.key, "down.npy")) + "}" + (s + 1 < saved.size() ? "," : ""));
  }
  index.line("  ],");
  const std::vector<output::StateLevel> states = state_levels(table);
  // The order is that of the states file, so that an id means the same level in both. Each entry n
  // is a position in states and in table.rows alike, which therefore have to run in parallel.
  const std::vector<std::size_t> order = output::states_order(states);
  index.line("  \"states\": [");
  for (std::size_t id = 0; id < order.size(); ++id) {
    const std::size_t n = order[id];
    const problem::LevelRow& r = table.rows[n];
    const assignment::Label& q = r.label;
    // The id counts from 1 in the order of the states file, while number is the level's number in
    // the table. The block is translated through saved_of, because blocks left out of the index
    // shift the places of those after them. An empty spin is written as null.
    index.line(
        "    {\"id\": " + std::to_string(id + 1) + ", \"number\": " + std::to_string(r.number) +
        ", \"block\": " + std::to_string(saved_of[static_cast<std::size_t>(r.block)]) +
        ", \"file\": " + json_string(block_file(r.key, "vectors.npy")) + ", \"row\": " + std::to_string(r.column) +
        ", \"J\": " + std::to_string(r.key.j) + ", \"parity\": " + json_string(r.key.parity > 0 ? "+" : "-") +
        ", \"symmetry\": " + json_string(r.symmetry) +
        ", \"spin\": " + (r.spin[0] != '\0' ? json_string(r.spin) : std::string("null")) +
        ", \"v1\": " + std::to_string(q.v1) + ", \"v2\": " + std::to_string(q.v2) +
        ", \"v3\": " + std::to_string(q.v3) + ", \"Ka\": " + std::to_string(r.ka) +
        ", \"Kc\": " + std::to_string(r.kc) + ", \"energy_cm1\": " + json_number(r.energy_cm1) +
        ", \"above_ground_cm1\": " + json_number(r.above_lowest_cm1) + ", \"bound_cm1\": " + json_number(r.bound_cm1) +
        ", \"uncertainty_cm1\": " + json_number(states[n].uncertainty_cm1) + ", \"uncertain\": " +
        json_bool(q.uncertain()) + ", \"uncertain_reason\": " + json_string(assignment::reason_text(q.reasons, " ")) +
        ", \"weight\": " + json_number(q.weight) + "}" + (id + 1 < order.size() ? "," : ""));
  }
  index.line("  ]");
  index.line("}");
}

}  // namespace wexla::app3d
