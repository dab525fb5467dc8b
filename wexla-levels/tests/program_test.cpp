// wexla-levels from its options to its output, on files written the way wexla-1
// and wexla-2 write them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "coefficients/writer.h"
#include "common/line_sink.h"
#include "report/reader.h"
#include "tests/support/csv.h"
#include "tests/support/fatal_line.h"
#include "tests/support/files.h"
#include "tests/support/python.h"
#include "tests/support/synthetic_run.h"
#include "tests/support/temp_dir_test.h"
#include "wexla-levels/app.h"
#include "wexla-levels/export.h"
#include "wexla-levels/level_table.h"
#include "wexla-levels/options.h"
#include "wexla-levels/table_text.h"
#include "wexla-levels/tests/problems.h"

namespace wexla {
namespace {

using testing::fatal_line;
using testing::split_fields;

// A small JSON reader, enough to read the program's output back.
struct Json {
  // The null alternative comes first, so a default-constructed Json is null; the parser needs that
  // default for m[k]. All numbers are held as double, integers too. The vector and the map name
  // Json while it is still incomplete, which is how the type nests.
  std::variant<std::nullptr_t, bool, double, std::string, std::vector<Json>, std::map<std::string, Json>> v;
  // A wrong type or an absent key throws (bad_variant_access from std::get, out_of_range from at),
  // so output of an unexpected shape fails the test instead of yielding a default.
  const Json& operator[](const std::string& k) const { return std::get<std::map<std::string, Json>>(v).at(k); }
  const Json& operator[](std::size_t i) const { return std::get<std::vector<Json>>(v).at(i); }
  std::size_t size() const { return std::get<std::vector<Json>>(v).size(); }
  double num() const { return std::get<double>(v); }
  const std::string& str() const { return std::get<std::string>(v); }
  bool is_null() const { return std::holds_alternative<std::nullptr_t>(v); }
  // Tells an absent key from one whose value is null, which is_null alone cannot do because
  // operator[] throws for an absent key.
  bool has(const std::string& k) const { return std::get<std::map<std::string, Json>>(v).count(k) > 0; }
};

// Recursive descent over one string: value() looks at the next character and calls string() or
// itself for nested parts. All methods share the cursor p_ and leave it just behind what they
// consumed. Malformed text ends in an exception, and an object is good for one parse().
class JsonParser {
public:
  explicit JsonParser(std::string s) : s_(std::move(s)) {}
  // After the one top-level value only white space may follow, so two documents in a row or a
  // stray bracket are refused.
  Json parse() {
    Json j = value();
    ws();
    if (p_ != s_.size()) throw std::runtime_error("trailing text");
    return j;
  }

private:
  // The cast matters: isspace is undefined for a negative char, which a byte above 127 can be.
  void ws() {
    while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_]))) ++p_;
  }
  void expect(char c) {
    ws();
    if (p_ >= s_.size() || s_[p_] != c) throw std::runtime_error(std::string("expected ") + c);
    ++p_;
  }
  std::string string() {
    expect('"');
    std::string out;
    while (s_.at(p_) != '"') {
      if (s_[p_] == '\\') {
        ++p_;
        const char c = s_.at(p_);
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
      } else {
        out += s_[p_];
      }
      ++p_;
    }
    ++p_;
    return out;
  }
  // Decides by the first character after white space; whatever is not an object, array, string or
  // literal is tried as a number.
  Json value() {
    ws();
    const char c = s_.at(p_);
    if (c == '{') {
      ++p_;
      std::map<std::string, Json> m;
      ws();
      // An empty object has to be caught before the loop, which demands a key first. The comma
      // expression steps past the brace and then yields the empty map; the literals below use the
      // same form.
      if (s_.at(p_) == '}') return {(++p_, m)};
      for (;;) {
        std::string k = string();
        expect(':');
        // A repeated key keeps its last value.
        m[k] = value();
        ws();
        // The character is consumed by this test, so the next line looks back one place to see
        // whether it was a comma. In {"a":1,"b":2} the first pass takes the comma and loops, the
        // second takes the brace and returns.
        if (s_.at(p_++) == '}') return {m};
        if (s_[p_ - 1] != ',') throw std::runtime_error("expected , or }");
      }
    }
    if (c == '[') {
      ++p_;
      std::vector<Json> a;
      ws();
      if (s_.at(p_) == ']') return {(++p_, a)};
      for (;;) {
        a.push_back(value());
        ws();
        if (s_.at(p_++) == ']') return {a};
        if (s_[p_ - 1] != ',') throw std::runtime_error("expected , or ]");
      }
    }
    if (c == '"') return {string()};
    // compare clips the range at the end of the text, so a short remainder is merely unequal and
    // does not throw.
    if (s_.compare(p_, 4, "null") == 0) return {(p_ += 4, nullptr)};
    if (s_.compare(p_, 4, "true") == 0) return {(p_ += 4, true)};
    if (s_.compare(p_, 5, "false") == 0) return {(p_ += 5, false)};
    std::size_t used = 0;
    // stod reports how many characters it used, which moves the cursor; it throws when there is no
    // number. A number has to fit into the 40 characters handed over. stod also accepts "nan" and
    // "inf", so this parser alone does not prove that a text is strict JSON.
    const double d = std::stod(s_.substr(p_, 40), &used);
    p_ += used;
    return {d};
  }
  std::string s_;
  // Index of the next unread character; equal to s_.size() when all is consumed.
  std::size_t p_ = 0;
};

std::string joined(const StringSink& s) {
  std::string out;
  for (const auto& l : s.lines) out += l + "\n";
  return out;
}

// Each test puts a ck.dat and a wexla-2.out into its directory and then runs the program
// in-process, with sinks in place of the standard output and the error stream. run() is for runs
// that must succeed; tests that expect another status call run_levels themselves.
class Program : public testing::TempDirTest {
protected:
  // The files of a run of the planted problem.
  void write_run(const LanczosMatrix& ck, const LanczosMatrix& report_from) {
    // The two files come from separate arguments, so a test can pair a coefficient file with the
    // report of another matrix.
    testing::write_coefficients(path("ck.dat"), ck);
    testing::write_file(path("wexla-2.out"), testing::report_text(report_from, report_from.order()));
  }
  // Demands status 0 and an empty error stream, then returns the output lines. `extra` must not
  // repeat --report or --coefficients, because an option given twice is refused.
  StringSink run(std::vector<std::string> extra) {
    std::vector<std::string> args = {"--report", path("wexla-2.out"), "--coefficients", path("ck.dat")};
    args.insert(args.end(), extra.begin(), extra.end());
    // The views point into the strings of `args`, which therefore must stay unchanged until
    // run_levels returns.
    const std::vector<std::string_view> views(args.begin(), args.end());
    StringSink out;
    StringSink messages;
    EXPECT_EQ(run_levels(parse_options(views), out, messages), 0);
    EXPECT_TRUE(messages.lines.empty());
    return out;
  }
  // Builds the table directly from the report text, without the program's files or options, as the
  // reference for the exports. It uses the default thresholds, so it matches only runs that leave
  // those alone. The norm is scaled by kAutocm because the thresholds are in cm-1 and the matrix
  // is in hartree.
  LevelTable expected_table(const LanczosMatrix& m) const {
    const Report r = parse_report("wexla-2.out", testing::report_text(m, m.order()));
    const double norm = m.norm() * kAutocm;
    return build_level_table(r, m.beta.back(), norm, default_thresholds(norm));
  }
};

TEST_F(Program, TableListsThePlantedLevels) {
  const LanczosMatrix m = testing::planted_matrix();
  write_run(m, m);
  const std::string text = joined(run({}));
  // The lowest planted entry is 0.02 hartree, and 0.02 * 219474.64 = 4389.4928 cm-1. Level 1 is
  // the zero of the second energy column.
  EXPECT_NE(text.find("     1       4389.492800            0.000000  A1"), std::string::npos) << text;
  // Five levels from twelve planted values: 0.02, 0.035, 0.05, 0.06 and 0.06 + 5e-9, copies
  // merged. The two further values are 0.045 and 0.07, tied to the step left out.
  EXPECT_NE(text.find(" 5 levels; 2 more values below 30000.0 cm-1 are not converged"), std::string::npos) << text;
  EXPECT_NE(text.find("(--all lists them)"), std::string::npos);
  EXPECT_EQ(text.find("Values that are not converged"), std::string::npos);
  const std::string all = joined(run({"--all"}));
  EXPECT_NE(all.find("Values that are not converged"), std::string::npos);
}

TEST_F(Program, CsvRoundTrips) {
  const LanczosMatrix m = testing::planted_matrix();
  write_run(m, m);
  const LevelTable t = expected_table(m);
  const StringSink out = run({"--csv", "--all"});
  // One header, five levels and two unconverged values make 8 lines; the last two appear because
  // of --all.
  ASSERT_EQ(out.lines.size(), 1 + t.levels.size() + t.unconverged.size());
  EXPECT_EQ(out.lines[0], "kind,number,line,energy_cm1,above_lowest_cm1,symmetry,bound_cm1,copies,weight,partner");
  for (std::size_t i = 0; i < t.levels.size(); ++i) {
    const auto f = split_fields(out.lines[1 + i]);
    const Level& lv = t.levels[i];
    ASSERT_EQ(f.size(), 10u);
    EXPECT_EQ(f[0], "level");
    EXPECT_EQ(std::stoi(f[1]), lv.number);
    EXPECT_EQ(std::stoi(f[2]), lv.line);
    EXPECT_EQ(std::stod(f[3]), lv.energy);  // exactly: shortest round-trip form
    EXPECT_EQ(std::stod(f[4]), lv.above_lowest);
    EXPECT_EQ(f[5], symmetry_name(lv.symmetry));
    // strtod rather than stod: the bound of a converged level can be extremely small, and stod
    // throws when the conversion reports underflow.
    EXPECT_EQ(std::strtod(f[6].c_str(), nullptr), lv.bound);
    EXPECT_EQ(std::stoi(f[7]), lv.copies);
    EXPECT_EQ(std::stod(f[8]), lv.weight);
    // Partner 0 means none and becomes an empty field, not the digit 0.
    EXPECT_EQ(f[9], lv.partner ? std::to_string(lv.partner) : "");
  }
  for (std::size_t i = 0; i < t.unconverged.size(); ++i) {
    const auto f = split_fields(out.lines[1 + t.levels.size() + i]);
    ASSERT_EQ(f.size(), 10u);
    EXPECT_EQ(f[0], "unconverged");
    // Unconverged values carry no level number, so the field stays empty; they are identified by
    // their level line in the report.
    EXPECT_EQ(f[1], "");
    EXPECT_EQ(std::stoi(f[2]), t.unconverged[i].line);
    EXPECT_EQ(std::stod(f[3]), t.unconverged[i].energy);
    EXPECT_EQ(std::stod(f[6]), t.unconverged[i].bound);
  }
}

TEST_F(Program, JsonRoundTrips) {
  const LanczosMatrix m = testing::planted_matrix();
  write_run(m, m);
  const LevelTable t = expected_table(m);
  // The limit has a fraction to show that it comes back exactly. It leaves the table as it is: no
  // planted value lies between 29999.5 and 30000 cm-1, so comparing with expected_table stays
  // valid.
  const Json j = JsonParser(joined(run({"--json", "--all", "--emax", "29999.5"}))).parse();
  EXPECT_EQ(j["report"].str(), path("wexla-2.out"));
  // The order of the planted matrix: 5 + 3 + 1 + 2 + 1 copies below 30000 cm-1, 2 above, and the 2
  // unconverged rows.
  EXPECT_EQ(j["kl"].num(), 16);
  EXPECT_EQ(j["emax_cm1"].num(), 29999.5);
  EXPECT_EQ(j["bound_max_cm1"].num(), t.thresholds.bound_max);
  EXPECT_EQ(j["merge_tol_cm1"].num(), t.thresholds.merge_tol);
  EXPECT_EQ(j["unconverged_count"].num(), 2);
  ASSERT_EQ(j["levels"].size(), t.levels.size());
  for (std::size_t i = 0; i < t.levels.size(); ++i) {
    const Json& o = j["levels"][i];
    const Level& lv = t.levels[i];
    EXPECT_EQ(o["number"].num(), lv.number);
    EXPECT_EQ(o["line"].num(), lv.line);
    EXPECT_EQ(o["energy_cm1"].num(), lv.energy);
    EXPECT_EQ(o["above_lowest_cm1"].num(), lv.above_lowest);
    EXPECT_EQ(o["symmetry"].str(), symmetry_name(lv.symmetry));
    EXPECT_EQ(o["bound_cm1"].num(), lv.bound);
    EXPECT_EQ(o["copies"].num(), lv.copies);
    EXPECT_EQ(o["weight"].num(), lv.weight);
    // JSON writes null for "no partner", where the CSV leaves the field empty.
    if (lv.partner) EXPECT_EQ(o["partner"].num(), lv.partner);
    else EXPECT_TRUE(o["partner"].is_null());
  }
  ASSERT_EQ(j["unconverged"].size(), 2u);
  EXPECT_EQ(j["unconverged"][1]["energy_cm1"].num(), t.unconverged[1].energy);
  // Without --all the list is left out, the count stays.
  const Json brief = JsonParser(joined(run({"--json"}))).parse();
  EXPECT_FALSE(brief.has("unconverged"));
  EXPECT_EQ(brief["unconverged_count"].num(), 2);
}

TEST_F(Program, PicturesAreXmlWithOneMarkPerLevel) {
  const std::string python = testing::python3();
  // Without Python the test fails with a message; it is not skipped.
  ASSERT_FALSE(python.empty()) << testing::kPythonMissing;
  const testing::MirrorProblem p = testing::mirror_problem();
  write_run(p.matrix, p.matrix);
  run({"--svg-spectrum", path("spectrum.svg"), "--svg-convergence", path("convergence.svg")});
  // Prints the number of elements of each class, after a strict XML parse.
  const std::string script = path("count.py");
  // ET.parse raises on text that is not well-formed, and the asserts raise too, so any such fault
  // reaches the caller as a non-zero exit status. The classes are printed in sorted order, which
  // makes the line comparable as a whole.
  testing::write_file(script,
                      "import sys, xml.etree.ElementTree as ET\n"
                      "root = ET.parse(sys.argv[1]).getroot()\n"
                      "assert root.tag == '{http://www.w3.org/2000/svg}svg', root.tag\n"
                      "n = {}\n"
                      "for e in root.iter():\n"
                      "    c = e.get('class')\n"
                      "    if c: n[c] = n.get(c, 0) + 1\n"
                      "print(' '.join('%s=%d' % kv for kv in sorted(n.items())))\n");
  const auto counts = [&](const std::string& svg) {
    const std::string outp = path("counts.txt");
    EXPECT_EQ(std::system(("'" + python + "' " + script + " " + svg + " > " + outp).c_str()), 0) << svg;
    const std::vector<std::string> lines = testing::read_lines(outp);
    // An empty string when the script printed nothing, so that the comparison fails instead of
    // indexing an empty vector.
    return lines.empty() ? std::string() : lines[0];
  };
  const std::size_t n = p.energies.size();
  // Equality of the whole line also shows that no other class occurs in the picture. The three
  // legend marks are drawn even for a symmetry without levels; n counts the exact energies below
  // 30000 cm-1, one stick each.
  EXPECT_EQ(counts(path("spectrum.svg")), "legend=3 level=" + std::to_string(n));
  const std::string conv = counts(path("convergence.svg"));
  EXPECT_NE(conv.find("settled=" + std::to_string(n)), std::string::npos) << conv;
  EXPECT_NE(conv.find("ritz="), std::string::npos) << conv;
}

// File names hold whatever bytes the user gave: markup, controls, bytes that are
// not UTF-8. The pictures must still be well-formed XML and the JSON strict
// (python's json and XML parsers: no NaN or infinity, UTF-8 only).
TEST_F(Program, OutputsStayWellFormedWhateverTheFileNames) {
  const std::string python = testing::python3();
  ASSERT_FALSE(python.empty()) << testing::kPythonMissing;
  const LanczosMatrix m = testing::planted_matrix();
  // Holds XML markup and both quotes, two control characters, and bytes that are not UTF-8: \xff
  // never occurs in it, and \xc3 announces a second byte that "(" is not.
  const std::string odd = path("a&b<c>\"d'\x01\x1b[1m\xff\xc3(.out");
  testing::write_coefficients(path("ck.dat"), m);
  testing::write_text(odd, testing::report_text(m, m.order()));
  // The arguments are spelled out because run() always names wexla-2.out as the report.
  const std::vector<std::string> args = {"--report",       odd,           "--coefficients",    path("ck.dat"),
                                         "--svg-spectrum", path("s.svg"), "--svg-convergence", path("c.svg"),
                                         "--json",         "--all"};
  const std::vector<std::string_view> views(args.begin(), args.end());
  StringSink out;
  StringSink messages;
  ASSERT_EQ(run_levels(parse_options(views), out, messages), 0);
  testing::write_text(path("out.json"), joined(out));
  const std::string script = path("check.py");
  // Python's json accepts NaN and Infinity unless parse_constant objects, hence refuse(). Opening
  // the file as UTF-8 makes a stray byte raise. Only the start of the report name is compared,
  // since bytes that are not UTF-8 cannot come back unchanged.
  testing::write_text(script,
                      "import json, sys, xml.etree.ElementTree as ET\n"
                      "def refuse(c): raise ValueError(c)\n"
                      "for svg in sys.argv[2:4]: ET.parse(svg)\n"
                      "j = json.load(open(sys.argv[1], encoding='utf-8'), parse_constant=refuse)\n"
                      "assert j['report'].startswith(sys.argv[4]), j['report']\n");
  // The single quotes keep the shell from taking the & in a&b as an operator. Only this harmless
  // prefix is passed, not the full file name with its own quote.
  const std::string command = "'" + python + "' '" + script + "' '" + path("out.json") + "' '" + path("s.svg") + "' '" +
                              path("c.svg") + "' '" + path("a&b") + "' 1>&2";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// A table whose numbers are not all finite (a weight of 0/0, an infinite norm)
// still gives JSON a strict parser reads: null in their place.
TEST(Export, JsonHasNoNaNOrInfinity) {
  // Filled by hand, because the aim is the writer alone: infinities of both signs and NaN are put
  // into the thresholds, the scale, a level and an unconverged value.
  LevelTable t;
  t.report_name = "wexla-2.out";
  t.coefficient_name = "ck.dat";
  t.kl = 3;
  t.thresholds.bound_max = std::numeric_limits<double>::infinity();
  t.weight_scale = std::nan("");
  Level lv;
  lv.number = 1;
  lv.energy = 3849.5;
  lv.weight = std::nan("");
  lv.bound = -std::numeric_limits<double>::infinity();
  t.levels.push_back(lv);
  t.unconverged.push_back({2, std::numeric_limits<double>::infinity(), std::nan("")});
  StringSink out;
  write_json(t, true, out);
  const std::string text = joined(out);
  // Searched in the raw text before parsing, because stod in JsonParser would read "nan" and "inf"
  // without complaint. The search covers keys and names as well, so none of them may contain these
  // words.
  for (const char* word : {"nan", "inf", "NaN", "Infinity"}) EXPECT_EQ(text.find(word), std::string::npos) << text;
  const Json j = JsonParser(text).parse();
  EXPECT_TRUE(j["bound_max_cm1"].is_null());
  EXPECT_TRUE(j["levels"][0]["weight"].is_null());
  // A finite number beside the null ones must still be written as a number.
  EXPECT_EQ(j["levels"][0]["energy_cm1"].num(), 3849.5);
  EXPECT_TRUE(j["unconverged"][0]["energy_cm1"].is_null());
}

TEST_F(Program, RefusesFilesOfDifferentRuns) {
  const LanczosMatrix planted = testing::planted_matrix();
  const LanczosMatrix mirror = testing::mirror_problem().matrix;
  // ck.dat long enough but of another problem: the energies disagree.
  write_run(mirror, planted);
  std::string line = fatal_line([&] { run({}); });
  EXPECT_NE(line.find("the report and the coefficient file are not from the same run"), std::string::npos) << line;
  EXPECT_NE(line.find("wexla-2.out: line 3: level 1 at"), std::string::npos) << line;
  // A report of more steps than ck.dat holds.
  write_run(planted, mirror);
  line = fatal_line([&] { run({}); });
  EXPECT_NE(line.find("ck.dat: holds 16 records, but the report was made with kl = 240 (a coefficient file cut short"),
            std::string::npos)
      << line;
  // The same run with fewer steps in the report is fine: T_kl is the leading matrix.
  LanczosMatrix shorter = mirror;
  // The three vectors describe the same steps and must be cut to the same length. The last beta
  // left, beta(200), then plays the part of beta(kl) for the shorter run.
  shorter.alpha.resize(200);
  shorter.beta.resize(200);
  shorter.sk.resize(200);
  write_run(mirror, shorter);
  EXPECT_NE(joined(run({})).find(" levels"), std::string::npos);
}

// A report and the coefficient file it was made from, however extreme their
// numbers, are never called inconsistent, and no NaN is printed as expected.
TEST_F(Program, FilesThatBelongTogetherAreNeverCalledInconsistent) {
  struct Case {
    const char* what;
    std::vector<double> alpha, beta;
  };
  const double max = std::numeric_limits<double>::max();
  // 1e-310 is below the smallest normal double, and doubling 1e308 already overflows. beta(kl)
  // ties the last step to the one left out and is no element of T, so the energies do not depend
  // on it. In the last case 45 hartree is about 9876359 cm-1: seven digits, the point and twelve
  // decimals fill F20.12 exactly.
  const Case cases[] = {
      {"subnormal coefficients", std::vector<double>(12, 1e-310), std::vector<double>(12, 1e-310)},
      {"tiny coefficients", {1e-20, 2e-20, 3e-20, 5e-20}, {1e-21, 1e-21, 1e-21, 1e-21}},
      {"a huge beta(kl)", {0.02, 0.03, 0.05}, {0.001, 0.002, max}},
      {"beta(kl) of 1e308", {0.02, 0.03, 0.05}, {0.001, 0.002, 1e308}},
      {"energies near the widest field", {45.0, -4.5, 40.0}, {1.0, 0.5, 0.1}},
  };
  for (const Case& c : cases) {
    LanczosMatrix m;
    m.alpha = c.alpha;
    m.beta = c.beta;
    m.sk.assign(c.alpha.size(), 1.0);
    write_run(m, m);
    // run() is not used here because the status is left open: such numbers may give a table
    // without a level, which is no refusal. What counts is that no fatal message appears.
    const std::string line = fatal_line([&] {
      const std::vector<std::string> args = {"--report", path("wexla-2.out"), "--coefficients", path("ck.dat")};
      const std::vector<std::string_view> views(args.begin(), args.end());
      StringSink out;
      StringSink messages;
      run_levels(parse_options(views), out, messages);
    });
    EXPECT_EQ(line.find("not from the same run"), std::string::npos) << c.what << ": " << line;
    EXPECT_EQ(line.find("nan"), std::string::npos) << c.what << ": " << line;
    // An empty line means the run ended without a fatal message. The two checks before it are
    // implied by this one but name the particular fault when it fails.
    EXPECT_EQ(line, "") << c.what;
  }
}

// What wexla-levels cannot use is refused with status 2, naming the line or step.
TEST_F(Program, UnusableReportsAndCoefficientFilesAreRefused) {
  // Energies that did not fit F20.12: the report holds asterisks.
  LanczosMatrix wide;
  // 1e5 hartree is about 2.2e10 cm-1, eleven digits before the point where F20.12 has room for
  // seven.
  wide.alpha = {1e5, -1e5, 1e5, -1e5};
  wide.beta = {1, 1, 1, 1};
  wide.sk = {1, 1, 1, 1};
  write_run(wide, wide);
  std::string line = fatal_line([&] { run({}); });
  // The index takes columns 1-7 (I7), the energy the next twenty, 8-27. rfind from position 0
  // compared with 0 tests for a prefix.
  EXPECT_EQ(line.rfind(path("wexla-2.out") + ": line 3: columns 8-27: the energy cannot be read: \"*******", 0), 0u)
      << line;
  // A coefficient file with record 5 removed, and one with record 5 in place of 6.
  const LanczosMatrix m = testing::planted_matrix();
  write_run(m, m);
  std::string bytes = testing::read_file(path("ck.dat"));
  // Records are 36 bytes long, so record 5 covers bytes 144 to 179 and record 16 starts at 540.
  // Record 5 is dropped and record 16 appended once more: the file still holds 16 records, and
  // only the step numbers give it away.
  testing::write_file(path("ck.dat"), bytes.substr(0, 144) + bytes.substr(180) + bytes.substr(540, 36));
  line = fatal_line([&] { run({}); });
  EXPECT_EQ(line, path("ck.dat") +
                      ": the first 16 records do not hold each step 1 to 16 once: step 5 is missing, "
                      "step 16 is repeated (records 15 and 16)");
  // Starts again from the unchanged bytes: records 1-5, record 5 a second time, then everything
  // from record 7 (byte 216) on. The count is 16 again.
  testing::write_file(path("ck.dat"), bytes.substr(0, 180) + bytes.substr(144, 36) + bytes.substr(216));
  line = fatal_line([&] { run({}); });
  EXPECT_EQ(line, path("ck.dat") +
                      ": the first 16 records do not hold each step 1 to 16 once: step 6 is missing, "
                      "step 5 is repeated (records 5 and 6)");
}

TEST_F(Program, MissingOrDamagedInputsAreNamed) {
  const LanczosMatrix m = testing::planted_matrix();
  write_run(m, m);
  std::filesystem::remove(path("ck.dat"));
  std::string line = fatal_line([&] { run({}); });
  EXPECT_NE(line.find(path("ck.dat") + ": cannot open for reading"), std::string::npos) << line;
  EXPECT_FALSE(std::filesystem::exists(path("ck.dat")));  // only read, never created

  LanczosMatrix bad = m;
  // Index 4 is step 5, the number the message must give.
  bad.alpha[4] = std::nan("");
  testing::write_coefficients(path("ck.dat"), bad);
  line = fatal_line([&] { run({}); });
  EXPECT_NE(line.find("record 5 (step 5): a coefficient is not a finite number"), std::string::npos) << line;

  // ck.dat still holds the NaN, so a message about the report also shows that the report is dealt
  // with first.
  std::filesystem::remove(path("wexla-2.out"));
  line = fatal_line([&] { run({}); });
  EXPECT_NE(line.find(path("wexla-2.out") + ": cannot open for reading"), std::string::npos) << line;
}

TEST_F(Program, NeverWritesAPictureOverAnInput) {
  const LanczosMatrix m = testing::planted_matrix();
  write_run(m, m);
  // Taken before the run: opening ck.dat for writing would have truncated it, which the size would
  // show.
  const auto size = std::filesystem::file_size(path("ck.dat"));
  const std::string line = fatal_line([&] { run({"--svg-convergence", path("ck.dat")}); });
  EXPECT_NE(line.find("is an input of this run"), std::string::npos) << line;
  EXPECT_EQ(std::filesystem::file_size(path("ck.dat")), size);
}

// Outputs are judged by the file they name, not by its spelling: a picture
// over an input through another path or a link, two pictures in one file, a
// picture on a standard stream. Each is refused before anything is read.
TEST_F(Program, OutputsThatAreOneFileAreRefusedByTheFilesIdentity) {
  const LanczosMatrix m = testing::planted_matrix();
  write_run(m, m);
  // A hard link is a second name of equal standing for the same file, so resolving the path does
  // not lead back to ck.dat; only the identity of the file does.
  ASSERT_EQ(::link(path("ck.dat").c_str(), path("linked.dat").c_str()), 0);
  const std::string d = dir();
  // The third case is harder than the first two: a.svg does not exist yet, so the two spellings
  // can be matched only through the directory they lead to. `line` is the beginning of the
  // expected message, not all of it.
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--svg-spectrum", d + "/./ck.dat"}, d + "/./ck.dat: is an input of this run; a picture is never written over "},
      {{"--svg-convergence", path("linked.dat")}, path("linked.dat") + ": is an input of this run"},
      {{"--svg-spectrum", path("a.svg"), "--svg-convergence",
        d + "/../" + std::filesystem::path(d).filename().string() + "/a.svg"},
       "command line: --svg-spectrum \"" + path("a.svg") + "\" and --svg-convergence"},
      {{"--svg-spectrum", "/dev/stdout"},
       "command line: --svg-spectrum \"/dev/stdout\" is the standard output, where the program's text goes"},
  };
  const std::string before = testing::read_file(path("ck.dat"));
  for (const auto& c : cases) {
    // Names the case by its last argument when an expectation fails.
    SCOPED_TRACE(c.args.back());
    const std::string line = fatal_line([&] { run(c.args); });
    EXPECT_EQ(line.rfind(c.line, 0), 0u) << line;
    // The refusal has to come before any picture is opened, or an empty a.svg would be left
    // behind.
    EXPECT_FALSE(std::filesystem::exists(path("a.svg")));
  }
  EXPECT_EQ(testing::read_file(path("ck.dat")), before);
}

// A table without a level is no result: everything is written, the error
// stream says why, and the status is 3 (incomplete).
TEST_F(Program, ATableWithoutALevelIsIncomplete) {
  const LanczosMatrix m = testing::planted_matrix();
  write_run(m, m);
  // The lowest level, near 4389 cm-1, lies above the first limit. With a bound-max of 0 nothing
  // converges, and 14 is the 16 values of the matrix less the two copies at 0.2 hartree, about
  // 43895 cm-1.
  const struct {
    std::vector<std::string> extra;
    std::string message;
  } cases[] = {
      {{"--emax", "1000"},
       "wexla-levels: no value of the report lies below 1000.0 cm-1: the table is empty (raise --emax)"},
      {{"--bound-max", "0", "--csv"},
       "wexla-levels: no converged level below 30000.0 cm-1: the table is empty; the 14 values there are not converged "
       "(more Lanczos steps in wexla-1, or a larger --bound-max)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--report", path("wexla-2.out"), "--coefficients", path("ck.dat")};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const std::vector<std::string_view> views(args.begin(), args.end());
    StringSink out, messages;
    EXPECT_EQ(run_levels(parse_options(views), out, messages), kIncompleteStatus);
    // Comparing the whole vector also requires that there is exactly one message.
    EXPECT_EQ(messages.lines, std::vector<std::string>{c.message});
    // The output is written in spite of status 3.
    EXPECT_FALSE(out.lines.empty());
  }
}

// Energies of a million cm-1 and beyond, six-digit level numbers and copies:
// the columns widen and no two fields run together.
TEST(TableText, ColumnsNeverRunTogether) {
  LevelTable t;
  t.thresholds.emax = 1e300;
  // Built by position, so the values must follow the order of the fields in Level. The numbers are
  // chosen to overrun ordinary column widths and need not agree with each other: level 123456
  // names a partner that is not in the table.
  t.levels = {{1, 4389.4928, 0.0, Symmetry::a1, 1e-9, 3, 1.0, 0, 1},
              {2, 1.0e6, 995610.5, Symmetry::mixed, 2.5e-3, 1234567, 1e-3, 0, 2},
              {123456, 1.0e12, 1.0e12, Symmetry::b2, 1e100, 1, 0.0, 123455, 3}};
  StringSink out;
  write_table(t, false, out);
  EXPECT_EQ(out.lines[0].rfind(" Levels below 1e+300 cm-1 from", 0), 0u) << out.lines[0];
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < out.lines.size(); ++i) {
    if (out.lines[i].find("energy/cm-1") == std::string::npos) continue;
    // The rows run from the line after the column heading to the next empty line.
    for (std::size_t j = i + 1; j < out.lines.size() && !out.lines[j].empty(); ++j) lines.push_back(out.lines[j]);
  }
  ASSERT_EQ(lines.size(), 3u);
  std::vector<std::size_t> first_ends;
  for (const std::string& l : lines) {
    std::istringstream words(l);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    // Eight words in each row, also where the partner is 0: the last column is never left blank.
    // Two fields run together would give seven.
    EXPECT_EQ(w.size(), 8u) << l;
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < l.size(); ++i) {
      // Records the column just behind the last character of each word, in order, so ends[c]
      // belongs to field c.
      if (l[i] != ' ' && (i + 1 == l.size() || l[i + 1] == ' ')) ends.push_back(i + 1);
    }
    // Right-aligned fields end in one column; the symmetry name starts in one.
    if (first_ends.empty()) first_ends = ends;
    for (const std::size_t c : {0u, 1u, 2u, 4u, 5u, 6u, 7u}) EXPECT_EQ(ends[c], first_ends[c]) << l;
  }
  EXPECT_NE(lines[2].find(" 123455"), std::string::npos);
}

TEST_F(Program, PictureThatCannotBeWrittenLeavesTheOtherAsItWas) {
  const LanczosMatrix m = testing::planted_matrix();
  write_run(m, m);
  testing::write_text(path("spectrum.svg"), "earlier picture\n");
  // A directory in the place of the second picture makes opening it fail, whatever the
  // permissions.
  std::filesystem::create_directory(path("convergence.svg"));
  const std::string line = fatal_line([&] {
    run({"--svg-spectrum", path("spectrum.svg"), "--svg-convergence", path("convergence.svg")});
  });
  EXPECT_NE(line.find(path("convergence.svg") + ": cannot open for writing"), std::string::npos) << line;
  // The first picture could have been written, yet its earlier content must survive: no output may
  // be replaced until all of them can be opened.
  std::ifstream in(path("spectrum.svg"));
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "earlier picture");
}

// A limit far above the levels would make the convergence diagram resolve every
// eigenvalue at every step count (2000 of them for kl = 3000: minutes): refused
// at once.
TEST_F(Program, ConvergenceDiagramOfUnboundedWorkIsRefused) {
  LanczosMatrix m;
  // The diagonal entries lie 0.001 hartree, or 219.47 cm-1, apart and the couplings hardly shift
  // them. The limit of 1e9 cm-1 therefore covers all 3000 values, while 2000 cm-1 covers about
  // nine.
  for (int k = 1; k <= 3000; ++k) {
    m.alpha.push_back(0.001 * k);
    m.beta.push_back(0.0001);
    m.sk.push_back(1.0);
  }
  write_run(m, m);
  const std::string line = fatal_line([&] {
    run({"--emax", "1e9", "--samples", "2000", "--svg-convergence", path("c.svg")});
  });
  EXPECT_NE(line.find("command line: --svg-convergence: below 1e+09 cm-1 the diagram would resolve"), std::string::npos)
      << line;
  EXPECT_FALSE(std::filesystem::exists(path("c.svg")));
  // Below the first levels the same files give a diagram.
  run({"--emax", "2000", "--svg-convergence", path("c.svg")});
  EXPECT_TRUE(std::filesystem::exists(path("c.svg")));
}

TEST(Options, DefaultsAndValues) {
  const std::vector<std::string_view> none;
  const Options d = parse_options(none);
  EXPECT_EQ(d.report, "wexla-2.out");
  EXPECT_EQ(d.coefficients, "ck.dat");
  EXPECT_EQ(d.emax, 30000.0);
  EXPECT_EQ(d.format, Options::Format::table);
  // Mixes both spellings, the value after '=' and as the next argument. The "-2" begins with a
  // dash and must still be taken as the value of --a1-min.
  const std::vector<std::string_view> args = {"--emax=25000", "--json",         "--bound-max", "1e-3", "--a1-min",
                                              "-2",           "--svg-spectrum", "s.svg",       "--all"};
  const Options o = parse_options(args);
  EXPECT_EQ(o.emax, 25000.0);
  EXPECT_EQ(o.format, Options::Format::json);
  EXPECT_EQ(*o.bound_max, 1e-3);
  EXPECT_EQ(*o.a1_min, -2.0);
  EXPECT_EQ(o.svg_spectrum, "s.svg");
  EXPECT_TRUE(o.all);
  // An option that was not given stays unset, so the default derived from the norm can be told
  // from a value typed by the user.
  EXPECT_FALSE(o.merge_tol.has_value());
}

TEST(Options, BadCommandLinesSayWhatIsWrong) {
  // Each case pairs a command line with a part of its message; the common beginning "command line:
  // " is checked apart. The pair -4 and -3 reaches the comparison at the end of parse_options,
  // after each value has been accepted on its own.
  const struct {
    std::vector<std::string_view> args;
    const char* message;
  } cases[] = {
      {{"--frobnicate"}, "unknown option \"--frobnicate\""},
      {{"wexla-2.out"}, "unexpected argument \"wexla-2.out\""},
      {{"--emax"}, "--emax needs a value"},
      {{"--emax", "abc"}, "--emax: \"abc\" is not a finite number"},
      {{"--emax", "inf"}, "is not a finite number"},
      {{"--emax=3e4x"}, "\"3e4x\" is not a finite number"},
      {{"--bound-max", "-1"}, "--bound-max: expected a bound >= 0"},
      {{"--samples", "1"}, "--samples: expected 2 to 2000"},
      {{"--csv", "--json"}, "--csv and --json exclude each other"},
      {{"--all=yes"}, "--all takes no value"},
      {{"--a1-min", "-4", "--b2-max", "-3"}, "--b2-max must not exceed --a1-min"},
      {{"--report", ""}, "--report needs a file name"},
      {{"--emax", "3e4", "--all", "--emax", "2e4"}, "--emax given twice (\"3e4\", then \"2e4\"): it takes one value"},
      {{"--svg-spectrum", "a.svg", "--svg-spectrum=b.svg"}, "--svg-spectrum given twice"},
  };
  for (const auto& c : cases) {
    const std::string line = fatal_line([&] { parse_options(c.args); });
    EXPECT_EQ(line.rfind("command line: ", 0), 0u) << line;
    EXPECT_NE(line.find(c.message), std::string::npos) << line;
  }
}

// --help and the reader are made from one table: every option the reader
// takes has its line, and every option line names one the reader takes.
TEST(Options, HelpListsEveryOptionTheReaderTakes) {
  Options o;
  StandardOptionReader standard(o);
  // The table refers to `o` and `standard`, so both are declared before it and stay alive for the
  // whole test.
  const std::vector<Option> table = option_table(o, standard);
  const std::vector<std::string> faults = help_faults(help_text(), table);
  // faults.front() is evaluated only when the expectation fails, and then the vector is not empty.
  EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST(Options, HelpStatesTheRules) {
  const std::string h = help_text();
  // Except for the option line, these phrases come from the fixed prose of help_text, so rewording
  // it there means changing them here.
  for (const char* part : {"--svg-convergence FILE", "bound = |beta(kl)", "log10(w/W) >= a1-min", "pair-gap"}) {
    EXPECT_NE(h.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace wexla
