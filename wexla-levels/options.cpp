/*
 * Describes the command line once, as a vector of Option entries that each carry a help line and a
 * callback storing the value, and uses that vector twice: parse_options reads the arguments with
 * it and help_text prints the option list from it. The callbacks write into the Options object
 * they were given, so an Options and a StandardOptionReader are created before the table and must
 * outlive it. Values arrive while read_options runs; standard.finish() and the rule that compares
 * two thresholds have to come after that.
 */
#include "wexla-levels/options.h"

#include "common/option_reader.h"
#include "common/option_table.h"

namespace wexla {

// The lambdas capture `o` by reference, so a table kept longer than its Options would write
// through a dangling reference. Defaults quoted in the help strings are typed by hand: a change
// of, say, emax = 30000.0 in options.h has to be repeated here.
std::vector<Option> option_table(Options& o, StandardOptionReader& standard) {
  using V = const OptionValue&;
  using R = const OptionReader&;
  // The elements are picked by position below: 0 is --csv, 1 --json, 2 --help, 3 --version. Each
  // is moved out once, so std4 holds only moved-from entries afterwards and must not be read
  // again.
  std::vector<Option> std4 =
      standard_options(standard, "Options", "print CSV instead of the table", "print JSON instead of the table");
  std::vector<Option> t;
  t.push_back(std::move(std4[2]));  // --help
  t.push_back(std::move(std4[3]));  // --version
  // The text is copied into a std::string, so that Options owns its file names and does not depend
  // on the argument views after parsing.
  t.push_back(Option("--report")
                  .path("PATH")
                  .help("the report of wexla-2 (default wexla-2.out)")
                  .section("Options")
                  .reads([&o](R, V v) { o.report = std::string(v.text); }));
  t.push_back(Option("--coefficients")
                  .path("PATH")
                  .help("the coefficient file of wexla-1 (default ck.dat)")
                  .section("Options")
                  .reads([&o](R, V v) { o.coefficients = std::string(v.text); }));
  // No range is given, so the sign is not restricted here; text such as "abc" or "inf" is still
  // refused as not a finite number.
  t.push_back(Option("--emax")
                  .real("CM1")
                  .help("list levels below this energy (default 30000)")
                  .section("Options")
                  .reads([&o](R, V v) { o.emax = v.real; }));
  t.push_back(Option("--all").help("also list the values that are not converged").section("Options").reads([&o](R, V) {
    o.all = true;
  }));
  t.push_back(std::move(std4[0]));  // --csv
  t.push_back(std::move(std4[1]));  // --json
  t.push_back(Option("--svg-spectrum")
                  .path("FILE")
                  .help("write the stick spectrum (SVG)")
                  .section("Options")
                  .reads([&o](R, V v) { o.svg_spectrum = std::string(v.text); }));
  t.push_back(Option("--svg-convergence")
                  .path("FILE")
                  .help("write the Lanczos convergence diagram (SVG)")
                  .section("Options")
                  .reads([&o](R, V v) { o.svg_convergence = std::string(v.text); }));
  // {lo} and {hi} in the expectation stand for the limits of the range: --samples 1 is answered
  // with "expected 2 to 2000".
  t.push_back(Option("--samples")
                  .integer("N", ValueRange::between(2, 2000), "{lo} to {hi} step counts")
                  .refuse_plus()
                  .help("step counts in the convergence diagram (default 120)")
                  .section("Options")
                  .reads([&o](R, V v) { o.samples = v.integer; }));
  // Zero is allowed and differs from leaving the option out: the optional then holds 0, while an
  // unset one means the default derived from the norm.
  t.push_back(Option("--bound-max")
                  .real("CM1", ValueRange::at_least(0), "a bound >= {lo} cm-1")
                  .help("largest residual bound of a converged value")
                  .section("Options")
                  .reads([&o](R, V v) { o.bound_max = v.real; }));
  t.push_back(Option("--merge-tol")
                  .real("CM1", ValueRange::at_least(0), "a tolerance >= {lo} cm-1")
                  .help("copies agree to this (plus their bounds)")
                  .section("Options")
                  .reads([&o](R, V v) { o.merge_tol = v.real; }));
  // A power of ten, so it is normally negative and has no lower limit here: -2.5 stands for a
  // ratio w/W of about 0.0032.
  t.push_back(Option("--a1-min")
                  .real("LOG10")
                  .help("A1 threshold of the symmetry rule (default -2.5)")
                  .section("Options")
                  .reads([&o](R, V v) { o.a1_min = v.real; }));
  t.push_back(Option("--b2-max")
                  .real("LOG10")
                  .help("B2 threshold of the symmetry rule (default -3.5)")
                  .section("Options")
                  .reads([&o](R, V v) { o.b2_max = v.real; }));
  t.push_back(Option("--pair-gap")
                  .real("CM1", ValueRange::at_least(0), "a distance >= {lo} cm-1")
                  .help("near-coincident A1/B2 pairs: closer than this (default 1)")
                  .section("Options")
                  .reads([&o](R, V v) { o.pair_gap = v.real; }));
  return t;
}

// The table refers to `o` and `standard`, hence the order of the three declarations; `o` is
// returned only after the last callback has run.
Options parse_options(std::span<const std::string_view> args) {
  Options o;
  StandardOptionReader standard(o);
  const std::vector<Option> table = option_table(o, standard);
  read_options(args, table, RefusalStyle::plain);
  standard.finish();
  // Both thresholds must be known, so this cannot sit in a callback, which may run before the
  // other option is read. With a1-min -4 and b2-max -3, a weight of 10^-3.5 would satisfy the A1
  // and the B2 rule at once. Equal values pass.
  if (o.a1_min && o.b2_max && *o.b2_max > *o.a1_min) command_line_error("--b2-max must not exceed --a1-min");
  return o;
}

// The Options and the reader exist only because the table needs objects to refer to; no arguments
// are read into them.
std::string help_text() {
  Options o;
  StandardOptionReader standard(o);
  const std::vector<Option> table = option_table(o, standard);
  // Everything outside option_help is fixed text: the rules, default thresholds and exit statuses
  // do not follow the code by themselves and must be edited together with it.
  return R"(Usage: wexla-levels [options]

Reads the report of wexla-2 ("wexla-2.out") and the Lanczos coefficients of
wexla-1 ("ck.dat") and prints the distinct converged vibrational levels below an
energy: number, energy (cm-1), energy above level 1, symmetry, residual bound,
number of Lanczos copies merged, relative weight w/W of the symmetry rule.
Reads only; never writes ck.dat or the reports.

Options:
)" + option_help(table, "Options", 25) +
         R"(
How the table is made:
  bound    For eigenvalue i of the kl x kl Lanczos matrix T, bound = |beta(kl)
           z(i,2)| * 219474.64 cm-1, where z(i,2) is the last component of its
           eigenvector: a true level lies within the bound (up to rounding,
           about eps * norm, norm = max|alpha| + 2 max|beta|).
  levels   Values with bound <= bound-max (default sqrt(eps) * norm) are
           converged; the others are not levels (counted in the last line,
           listed with --all). The plain recursion finds each converged level
           many times: taken in order of increasing bound, a value joins the
           nearest level found so far if it lies within merge-tol (default
           4096 eps * norm) plus both bounds of it, and starts a new level
           otherwise. A level's energy and bound are those of its best copy.
  symmetry z(i,3) projects the component sums, a vector symmetric under the
           exchange of the two bonds, on the eigenvector: large for A1 states,
           zero for B2 states but for the slight asymmetry of the surface.
           w = the largest |z(i,3)| among a level's copies; W = the largest w of
           the levels listed. A1 if log10(w/W) >= a1-min, B2 if log10(w/W) <=
           b2-max, "mixed" in between (the weight does not decide). In the
           full run A1 levels have log10(w/W) above -2.1 and B2 levels below
           -4.2, up to 45000 cm-1, but for the pairs below.
           Two adjacent levels closer than pair-gap are an A1 and a B2 state
           that the asymmetry mixes (levels of one symmetry repel and do not
           come so close): unless both are B2, the one with the larger weight,
           the mostly symmetric state, is A1 and its partner B2; the column
           "pair" names the partner.

Checks: the report's kl must not exceed the records of ck.dat, and the energies
must be the eigenvalues of T from ck.dat (recomputed by Sturm bisection to 1e-6
relative); files of different runs, a report cut short or a missing file end
the program with a message naming the file and line (exit status 2). Before
anything is read, an option given twice, two pictures that are one file, a
picture that is an input, the standard output or the error stream (judged by
the file, whatever its spelling) are refused (exit status 2).

Exit status: 0 a table of levels; 2 a bad option, file or input (the message
names it); 3 a table without a level (every value below emax unconverged, or
none there): the output is written and the error stream says why.
)";
}

}  // namespace wexla
