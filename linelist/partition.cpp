/*
 * Evaluates Q and tests how much of it rests on the edges of the run. partition_sum() sorts the
 * levels into overlapping groups, sums each with the same partition_function() and stores the
 * ratios. PartitionSum::warning() then turns whichever tests failed into one sentence.
 */
#include "linelist/partition.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "common/portable_math.h"
#include "linelist/constants.h"
#include "linelist/intensity.h"

namespace wexla::linelist {

namespace {

std::string text(const char* form, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, form, v);
  return buf;
}

std::string j_text(std::span<const int> js) {
  std::string out;
  for (std::size_t i = 0; i < js.size(); ++i) out += (i == 0 ? "" : ", ") + std::to_string(js[i]);
  return out;
}

}  // namespace

PartitionSum partition_sum(std::span<const PartitionLevel> levels, std::span<const int> js, double limit,
                           double temperature) {
  assert(!js.empty() && temperature > 0);
  PartitionSum s;
  s.temperature = temperature;
  // Taking the last entry relies on js being ascending, as does the binary search below.
  s.top_j = js.back();
  s.window = temperature / kSecondRadiation;
  std::vector<LevelWeight> all, top, edge;
  for (const PartitionLevel& l : levels) {
    all.push_back({l.energy, l.degeneracy});
    if (l.j == s.top_j) top.push_back({l.energy, l.degeneracy});
    // A level may count in both `top` and `edge`. At 296 K the window is about 205.7, so a limit
    // of 1000 collects the levels above about 794.3.
    if (l.energy > limit - s.window) edge.push_back({l.energy, l.degeneracy});
  }
  s.q = partition_function(all, temperature);
  // With no levels q is 0; the shares then keep their initial 0 instead of becoming 0 / 0.
  if (s.q > 0) {
    s.top_j_share = partition_function(top, temperature) / s.q;
    s.limit_share = partition_function(edge, temperature) / s.q;
  }
  // For js = 1, 2, 5 this records 0, 3 and 4.
  for (int j = 0; j <= s.top_j; ++j)
    if (!std::binary_search(js.begin(), js.end(), j)) s.missing.push_back(j);
  return s;
}

std::string PartitionSum::warning() const {
  if (converged()) return {};
  std::string w = "Q(" + text("%g", temperature) + " K) = " + text("%.6g", q) + " is not converged:";
  // The first reason follows the colon after a space; each reason that is written switches the
  // separator to "; " for the next.
  std::string sep = " ";
  if (!missing.empty()) {
    w += sep + "the run lacks the levels of J = " + j_text(missing) + " (list every J from 0 up in --J)";
    sep = "; ";
  }
  if (top_j_share > kPartitionShare) {
    w += sep + "the levels of J = " + std::to_string(top_j) + ", the highest J of the run, give " +
         text("%.2g", 100 * top_j_share) + " % of it (raise the top of --J)";
    sep = "; ";
  }
  if (limit_share > kPartitionShare) {
    w += sep + "the levels within " + text("%.0f", window) + " cm-1 of the limit give " +
         text("%.2g", 100 * limit_share) + " % of it (raise --limit)";
  }
  return w;
}

}  // namespace wexla::linelist
