// The built wexla-3d program's saved states (--save-states) on small grids,
// in a fresh folder per case: the blocks' own bases of --J and of HDO read
// back (the files the index names and no other, the shapes, orthonormal
// vectors, the index's ids those of the states file), the manual's numpy
// example giving every level's energy from the saved pieces, a folder that
// is the earlier run's or the new one's whole, every output checked against
// every file of the folder, and the earlier run's files that the new one
// does not write removed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "output/format_string.h"
#include "output/npy.h"
#include "tests/support/child.h"
#include "tests/support/files.h"
#include "tests/support/python.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xml.h"
#include "wexla-3d/tests/program_support.h"

namespace wexla::app3d {
namespace {

namespace fs = std::filesystem;
using program_test::csv_rows;
using testing::folder_contents;
using testing::lines_of;
using testing::read_file;
using Result = testing::Outcome;

const std::vector<std::string> kSmallGrid = {"--nr", "10", "--nr-primitive", "60", "--nx", "12", "--threads", "1"};

Result run_in(const testing::TempFolder& folder, const std::vector<std::string>& extra) {
  return program_test::run_program(folder.dir(), program_test::on_grid(kSmallGrid, extra));
}

// The runs whose blocks are saved in their own bases.
struct SavedRun {
  const char* name;
  std::vector<std::string> args;
  bool states_file;  // --J: a states file to hold the ids against
};
const std::vector<SavedRun> kRuns = {
    {"water, J = 0 to 2", {"--J", "0-2", "--limit", "3000"}, true},
    {"HDO, J = 1 and 3", {"--isotopologue", "HDO", "--nr2", "10", "--J", "1,3", "--limit", "2500"}, true},
    {"HDO at J = 0", {"--isotopologue", "HDO", "--nr2", "10", "--limit", "6000"}, false},
};

// The value of `key` in a one-line JSON object: the text up to the next ','
// or '}' (strings with their quotes).
std::string value_of(const std::string& line, const std::string& key) {
  const std::size_t at = line.find("\"" + key + "\": ");
  if (at == std::string::npos) return "";
  std::size_t start = at + key.size() + 4, end = start;
  if (line[start] == '"') {
    end = line.find('"', start + 1) + 1;
  } else if (line[start] == '[') {
    end = line.find(']', start) + 1;
  } else {
    end = line.find_first_of(",}", start);
  }
  return line.substr(start, end - start);
}
std::string unquoted(const std::string& s) { return s.size() >= 2 ? s.substr(1, s.size() - 2) : s; }

// The one-line objects of the index array `name` ("blocks", "states").
std::vector<std::string> index_entries(const std::string& index, const std::string& name) {
  std::vector<std::string> entries;
  bool in = false;
  for (const std::string& l : lines_of(index)) {
    if (l == "  \"" + name + "\": [") {
      in = true;
    } else if (in && l.rfind("  ]", 0) == 0) {
      break;
    } else if (in) {
      entries.push_back(l);
    }
  }
  return entries;
}

// Every .npy file the index names, and the index.
std::set<std::string> named_files(const std::string& index) {
  std::set<std::string> names = {"index.json"};
  for (std::size_t at = index.find(".npy\""); at != std::string::npos; at = index.find(".npy\"", at + 1)) {
    const std::size_t start = index.rfind('"', at) + 1;
    names.insert(index.substr(start, at + 4 - start));
  }
  return names;
}

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& [name, what] : folder_contents(dir)) names.insert(name);
  return names;
}

TEST(SavedStates, TheBlocksReadBackAsTheLevelsOfTheRun) {
  for (const SavedRun& c : kRuns) {
    SCOPED_TRACE(c.name);
    const testing::TempFolder folder;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--csv", "--save-states", "states"});
    if (c.states_file) args.insert(args.end(), {"--states", "states.txt"});
    const Result r = run_in(folder, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = csv_rows(r.out);
    const std::string index = read_file(folder.path("states/index.json"));
    // The folder holds what the index names, nothing else (no partial file).
    EXPECT_EQ(names_in(folder.path("states")), named_files(index));
    const auto load = [&](const std::string& name) { return output::read_npy(folder.path("states/" + name)); };

    const bool two_grids = c.args.front() == "--isotopologue";
    const std::size_t nr = 10, n = 12;
    const std::string r1 = two_grids ? "R1_" : "radial_";
    EXPECT_EQ(load(r1 + "points.npy").shape, std::vector<std::size_t>{nr});
    EXPECT_EQ(load(r1 + "kinetic.npy").shape, (std::vector<std::size_t>{nr, nr}));
    for (const double w : load(r1 + "weights.npy").f8) EXPECT_GT(w, 0.0);
    const output::NpyArray w0 = load("angular_weights_k00.npy");
    double sum = 0;
    for (const double w : w0.f8) sum += w;
    EXPECT_NEAR(sum, 2.0, 1e-10);

    const std::vector<std::string> blocks = index_entries(index, "blocks");
    const std::vector<std::string> states = index_entries(index, "states");
    ASSERT_EQ(states.size(), rows.size());
    std::size_t levels = 0;
    for (const std::string& b : blocks) {
      SCOPED_TRACE(b);
      const int j = std::stoi(value_of(b, "J")), kmin = std::stoi(value_of(b, "kmin"));
      const std::size_t count = std::stoul(value_of(b, "levels")), projections = j - kmin + 1;
      levels += count;
      const output::NpyArray v = load(unquoted(value_of(b, "vectors_file")));
      ASSERT_EQ(v.shape, (std::vector<std::size_t>{count, projections, nr, nr, n}));
      const std::size_t dim = projections * nr * nr * n;
      for (std::size_t s = 0; s < count; ++s) {
        for (std::size_t t = 0; t <= s; ++t) {
          double dot = 0;
          for (std::size_t q = 0; q < dim; ++q) dot += v.f8[s * dim + q] * v.f8[t * dim + q];
          EXPECT_NEAR(dot, s == t ? 1.0 : 0.0, s == t ? 1e-10 : 1e-6) << s << " " << t;
        }
      }
      // down(k + 1) is up(k) transposed, to rounding.
      const output::NpyArray up = load(unquoted(value_of(b, "up_file")));
      const output::NpyArray down = load(unquoted(value_of(b, "down_file")));
      ASSERT_EQ(up.shape, (std::vector<std::size_t>{projections - 1, n, n}));
      ASSERT_EQ(down.shape, up.shape);
      for (std::size_t m = 0; m + 1 < projections; ++m)
        for (std::size_t a = 0; a < n; ++a)
          for (std::size_t a2 = 0; a2 < n; ++a2)
            EXPECT_NEAR(down.f8[(m * n + a2) * n + a], up.f8[(m * n + a) * n + a2], 1e-12);
    }
    EXPECT_EQ(levels, rows.size());

    // Each state's id is its line in the states file, its row one of its
    // block's; ids, rows and numbers each taken once.
    const std::vector<std::string> file =
        c.states_file ? lines_of(read_file(folder.path("states.txt"))) : std::vector<std::string>{};
    std::set<std::string> places, numbers;
    for (std::size_t id = 0; id < states.size(); ++id) {
      const std::string& s = states[id];
      SCOPED_TRACE(s);
      EXPECT_EQ(value_of(s, "id"), std::to_string(id + 1));
      const std::string& b = blocks.at(std::stoul(value_of(s, "block")));
      EXPECT_EQ(value_of(s, "file"), value_of(b, "vectors_file"));
      EXPECT_LT(std::stoi(value_of(s, "row")), std::stoi(value_of(b, "levels")));
      EXPECT_EQ(value_of(s, "J"), value_of(b, "J"));
      EXPECT_EQ(value_of(s, "parity"), value_of(b, "parity"));
      places.insert(value_of(s, "file") + value_of(s, "row"));
      numbers.insert(value_of(s, "number"));
      const auto& row = rows.at(std::stoul(value_of(s, "number")) - 1);
      EXPECT_EQ(value_of(s, "energy_cm1"), row.count("energy_cm1") ? row.at("energy_cm1") : "");
      if (!c.states_file) continue;
      const std::string expected =
          output::format("%12d %12.6f", static_cast<int>(id + 1), std::stod(value_of(s, "above_ground_cm1")));
      ASSERT_LT(id, file.size());
      EXPECT_EQ(file[id].substr(0, 25), expected);
      EXPECT_EQ(file[id].substr(33, 9),
                output::format("%7s %s", value_of(s, "J").c_str(), unquoted(value_of(s, "parity")).c_str()));
      EXPECT_EQ(file[id].substr(58, 8), output::format("%4s%4s", value_of(s, "Ka").c_str(), value_of(s, "Kc").c_str()));
      EXPECT_EQ(file[id].substr(66), output::format(" %12.6f", std::stod(value_of(s, "uncertainty_cm1"))));
    }
    EXPECT_EQ(places.size(), states.size());
    EXPECT_EQ(numbers.size(), states.size());
  }
}

// The example of docs/rotation.md, taken from the manual and run by numpy,
// then its energy() for every level: within the level's bound of the run's
// energy, or within the rounding of the sums (1e-12 of the energy).
TEST(SavedStates, TheManualsExampleGivesEveryLevelsEnergyFromTheSavedPieces) {
  const std::string python = testing::python3();
  ASSERT_FALSE(python.empty()) << testing::kPythonMissing;
  const std::string manual = read_file(WEXLA_DOCS "/rotation.md");
  const std::size_t section = manual.find("## Saved states: `--save-states DIR`");
  ASSERT_NE(section, std::string::npos);
  const std::size_t start = manual.find("```python\n", section);
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = manual.find("```\n", start + 10);
  const std::string example = manual.substr(start + 10, end - start - 10);
  for (const SavedRun& c : kRuns) {
    SCOPED_TRACE(c.name);
    const testing::TempFolder folder;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--save-states", "states"});
    const Result r = run_in(folder, args);
    ASSERT_EQ(r.status, 0) << r.err;
    testing::write_file(folder.path("example.py"), example);
    testing::write_file(folder.path("check.py"), R"(exec(open("example.py").read())
faults = 0
for s in index["states"]:
    e, residual = energy(s)
    if abs(e - s["energy_cm1"]) > max(s["bound_cm1"], 1e-12 * abs(s["energy_cm1"])):
        faults += 1
        print("level", s["id"], "energy", e, "the run's", s["energy_cm1"], "bound", s["bound_cm1"])
print("checked", len(index["states"]), "faults", faults)
)");
    testing::ChildSetup setup;
    setup.dir = folder.dir();
    setup.args = {"check.py"};
    const Result py = testing::run_child(python, setup);
    ASSERT_EQ(py.status, 0) << py.err;
    const auto out = lines_of(py.out);
    ASSERT_EQ(out.size(), 5u) << py.out;
    EXPECT_EQ(out[0].rfind("orthonormal to ", 0), 0u);
    EXPECT_LT(std::stod(out[0].substr(15)), 1e-6);
    const std::size_t states = index_entries(read_file(folder.path("states/index.json")), "states").size();
    EXPECT_EQ(out[4], "checked " + std::to_string(states) + " faults 0");
  }
}

// A second run into the folder of a first that fails part-way (a file size
// limit reached while its vectors are written) moves nothing in: the folder
// is the first run's, byte for byte, and the message says so. A file of the
// folder that cannot be replaced (a folder put in its place) ends the run
// before any work, the rest of the folder as it was.
TEST(SavedStates, AFolderIsTheEarlierRunsOrTheNewOneWhole) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* blocked;  // a file of the second run made a folder
  } cases[] = {
      {"J = 0, the half grids", {"--limit", "8000"}, "B2_vectors.npy"},
      {"J = 0 to 2", {"--J", "0-2", "--limit", "3000"}, "J02_minus_up.npy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::TempFolder folder;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--save-states", "states"});
    ASSERT_EQ(run_in(folder, args).status, 0);
    const auto before = folder_contents(folder.path("states"));
    // The second run on another grid: every array differs.
    args.insert(args.end(), {"--nr", "12"});
    testing::ChildSetup setup;
    setup.dir = folder.dir();
    setup.args = program_test::on_grid(kSmallGrid, args);
    setup.file_size_limit = 20000;  // the grids' files fit, the vectors do not
    const Result cut = testing::run_child(WEXLA3D_PROGRAM, setup);
    EXPECT_EQ(cut.status, 2);
    EXPECT_NE(cut.err.find("cannot write: File too large; nothing of this run was moved into the folder of "
                           "--save-states states, which is as it was"),
              std::string::npos)
        << cut.err;
    EXPECT_EQ(folder_contents(folder.path("states")), before);

    fs::remove(folder.path(std::string("states/") + c.blocked));
    fs::create_directory(folder.path(std::string("states/") + c.blocked));
    const Result blocked = run_in(folder, args);
    EXPECT_EQ(blocked.status, 2);
    EXPECT_NE(blocked.err.find(std::string("states/") + c.blocked + ": cannot open for writing: Is a directory"),
              std::string::npos)
        << blocked.err;
    EXPECT_EQ(lines_of(blocked.err).size(), 1u) << blocked.err;
    EXPECT_EQ(blocked.out, "");
    auto with_folder = before;
    with_folder[c.blocked] = "<folder>";
    EXPECT_EQ(folder_contents(folder.path("states")), with_folder);
  }
}

// Any other output that is one of the files the folder will hold (a picture,
// the states file, the standard output), however it is spelled, is refused
// before any work, nothing written.
TEST(SavedStates, EveryOutputIsCheckedAgainstEveryFileOfTheFolder) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--svg-spectrum", "states/radial_weights.npy"},
       "--svg-spectrum \"states/radial_weights.npy\" and --save-states \"states/radial_weights.npy\" are one file"},
      {{"--svg-wavefunction", "2=./states/B2_vectors.npy"},
       "--svg-wavefunction 2 \"./states/B2_vectors.npy\" and --save-states \"states/B2_vectors.npy\" are one file"},
      {{"--J", "1", "--svg-ladders", "states/J01_minus_vectors.npy"},
       "--svg-ladders \"states/J01_minus_vectors.npy\" and --save-states \"states/J01_minus_vectors.npy\" are one "
       "file"},
      {{"--J", "1", "--states", "states/../states/potential_k01.npy"},
       "--states \"states/../states/potential_k01.npy\" and --save-states \"states/potential_k01.npy\" are one file"},
      {{"--isotopologue", "HDO", "--nr2", "10", "--svg-spectrum", "states/R2_kinetic.npy"},
       "--svg-spectrum \"states/R2_kinetic.npy\" and --save-states \"states/R2_kinetic.npy\" are one file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const testing::TempFolder folder;
    fs::create_directory(folder.path("states"));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--save-states", "states"});
    const Result r = run_in(folder, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_TRUE(fs::is_empty(folder.path("states")));
  }
  // The standard output sent to one of them by the shell.
  const testing::TempFolder folder;
  fs::create_directory(folder.path("states"));
  std::string command = std::string("exec '") + WEXLA3D_PROGRAM + "'";
  for (const std::string& a : program_test::on_grid(kSmallGrid, {"--save-states", "states"})) command += " " + a;
  testing::ChildSetup setup;
  setup.dir = folder.dir();
  setup.args = {"-c", command + " > states/A1_vectors.npy"};
  const Result r = testing::run_child("/bin/sh", setup);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--save-states \"states/A1_vectors.npy\" is the standard output"), std::string::npos) << r.err;
  EXPECT_EQ(names_in(folder.path("states")), std::set<std::string>{"A1_vectors.npy"});
}

// The files of the earlier run that the new one does not write go once the
// new set is in place; files no index named, and the other outputs of the
// run, stay.
TEST(SavedStates, TheEarlierRunsFilesThatTheNewOneDoesNotWriteAreRemoved) {
  const testing::TempFolder folder;
  ASSERT_EQ(run_in(folder, {"--J", "0-2", "--limit", "3000", "--save-states", "states"}).status, 0);
  testing::write_file(folder.path("states/notes.npy"), "mine");
  testing::write_file(folder.path("states/J05_plus_vectors.npy"), "mine too");
  // A name of the earlier set taken by a picture of this run.
  const Result second = run_in(folder, {"--J", "1", "--limit", "3000", "--save-states", "states", "--svg-ladders",
                                        "states/J02_plus_vectors.npy"});
  ASSERT_EQ(second.status, 0) << second.err;
  std::set<std::string> expected = named_files(read_file(folder.path("states/index.json")));
  EXPECT_EQ(expected.count("J01_plus_vectors.npy"), 1u);
  EXPECT_EQ(expected.count("angular_points_k02.npy"), 0u);
  expected.insert({"notes.npy", "J05_plus_vectors.npy", "J02_plus_vectors.npy"});
  EXPECT_EQ(names_in(folder.path("states")), expected);
  EXPECT_EQ(testing::xml_fault(read_file(folder.path("states/J02_plus_vectors.npy"))), "");

  // From the blocks' layout to the half grids': the pair functions' files
  // replace the blocks' and the projections'.
  ASSERT_EQ(run_in(folder, {"--limit", "8000", "--save-states", "states"}).status, 0);
  expected = named_files(read_file(folder.path("states/index.json")));
  EXPECT_EQ(expected.count("A1_pairs.npy"), 1u);
  expected.insert({"notes.npy", "J05_plus_vectors.npy", "J02_plus_vectors.npy"});
  EXPECT_EQ(names_in(folder.path("states")), expected);
  EXPECT_EQ(read_file(folder.path("states/notes.npy")), "mine");
}

}  // namespace
}  // namespace wexla::app3d
