/*
 * Turns the argument list into an Options value and holds the help text. One OptionReader walks
 * the arguments; each name is offered first to the reader of the standard options, then to the
 * chain of the table's own names, and is rejected if neither knows it. Ranges of single values are
 * checked as they are read, while the rule that links two options waits until the whole list has
 * been seen, so the order of the options does not matter.
 */
#include "wexla-levels/options.h"

#include "common/option_reader.h"

namespace wexla {

Options parse_options(std::span<const std::string_view> args) {
  Options o;
  OptionReader r(args);
  // Shares o with the chain below: it is built on the same object, so standard options and table
  // options end up in one result.
  StandardOptionReader standard(o);
  while (r.next()) {
    // A standard option is finished here and must not reach the chain, whose last branch would
    // reject it.
    if (standard.take(r)) continue;
    const std::string_view arg = r.name();
    if (arg == "--report") {
      o.report = r.path();
    } else if (arg == "--coefficients") {
      o.coefficients = r.path();
    } else if (arg == "--emax") {
      // No range is imposed on the energy limit here; the table simply lists what lies below it.
      o.emax = r.real(r.value());
    } else if (arg == "--all") {
      r.flag();
      o.all = true;
    } else if (arg == "--svg-spectrum") {
      o.svg_spectrum = r.path();
    } else if (arg == "--svg-convergence") {
      o.svg_convergence = r.path();
    } else if (arg == "--samples") {
      o.samples = r.integer(r.value(), OptionReader::Plus::refused);
      // Both ends are allowed: 2 and 2000 pass, 1 and 2001 end the program.
      if (o.samples < 2 || o.samples > 2000) command_line_error("--samples: expected 2 to 2000 step counts");
    } else if (arg == "--bound-max") {
      o.bound_max = r.real(r.value());
      // Zero is accepted and is the strictest setting: only values whose computed bound is exactly
      // 0 then count as converged.
      if (*o.bound_max < 0) command_line_error("--bound-max: expected a bound >= 0 cm-1");
    } else if (arg == "--merge-tol") {
      o.merge_tol = r.real(r.value());
      // Zero is accepted too. Copies can still merge then, because the test in build_level_table
      // adds both residual bounds to this tolerance.
      if (*o.merge_tol < 0) command_line_error("--merge-tol: expected a tolerance >= 0 cm-1");
    } else if (arg == "--a1-min") {
      // This and --b2-max are base-10 logarithms of a relative weight between 0 and 1, so negative
      // values are normal and there is no sign check.
      o.a1_min = r.real(r.value());
    } else if (arg == "--b2-max") {
      o.b2_max = r.real(r.value());
    } else if (arg == "--pair-gap") {
      o.pair_gap = r.real(r.value());
      // Zero turns pairing off in effect: values of equal energy have already been merged into one
      // level, so two neighbours always differ by more than 0.
      if (*o.pair_gap < 0) command_line_error("--pair-gap: expected a distance >= 0 cm-1");
    } else {
      r.reject();
    }
  }
  standard.finish();
  // Compared only when both are given. Equal values pass and leave no mixed range: with both at
  // -3, a logarithm of exactly -3 is A1, because classify_symmetry tests that limit first, and
  // anything lower is B2.
  if (o.a1_min && o.b2_max && *o.b2_max > *o.a1_min) command_line_error("--b2-max must not exceed --a1-min");
  return o;
}

std::string help_text() {
  // A raw string, so quotes and line breaks are printed as they stand; a closing parenthesis
  // followed directly by a double quote would end it early. The defaults quoted in it, such as
  // 30000 for --emax and 120 for --samples, are typed by hand and must be changed together with
  // the initial values in Options.
  return R"(Usage: wexla-levels [options]

Reads the report of wexla-2 ("wexla-2.out") and the Lanczos coefficients of
wexla-1 ("ck.dat") and prints the distinct converged vibrational levels below an
energy: number, energy (cm-1), energy above level 1, symmetry, residual bound,
number of Lanczos copies merged, relative weight w/W of the symmetry rule.
Reads only; never writes ck.dat or the reports.

Options:
  --help                 this text
  --version              the program's version
  --report PATH          the report of wexla-2 (default wexla-2.out)
  --coefficients PATH    the coefficient file of wexla-1 (default ck.dat)
  --emax CM1             list levels below this energy (default 30000)
  --all                  also list the values that are not converged
  --csv                  print CSV instead of the table
  --json                 print JSON instead of the table
  --svg-spectrum FILE    write the stick spectrum (SVG)
  --svg-convergence FILE write the Lanczos convergence diagram (SVG)
  --samples N            step counts in the convergence diagram (default 120)
  --bound-max CM1        largest residual bound of a converged value
  --merge-tol CM1        copies agree to this (plus their bounds)
  --a1-min LOG10         A1 threshold of the symmetry rule (default -2.5)
  --b2-max LOG10         B2 threshold of the symmetry rule (default -3.5)
  --pair-gap CM1         near-coincident A1/B2 pairs: closer than this (default 1)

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
