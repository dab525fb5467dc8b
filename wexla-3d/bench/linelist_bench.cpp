// The line list of a rotational run, timed: every J from 0 to --J-top on the
// default grid, the levels up to --limit, the lines of the program's options
// written as the program writes them (transitions file, the states file
// beside it, a CSV with --transitions-csv). Prints the levels and lines, the
// wall time of the whole run, of the solve with the labels and of the
// transitions stage (the dipole's matrices, every pair of blocks, Q), the
// time of writing the files, the peak memory of the process and the lines
// per second; with --temperature Q(T) and its shares (linelist/partition.h).
//
//   wexla3d_linelist_bench [--J-top 20] [wexla-3d options: --limit 10000
//       --lower-limit 4000 --dipole charges --transitions FILE --threads 15 ...]
//
// The J list is the bench's own (--J-top): the program's --J is read by its
// option table and may not reach 20 yet. Everything else is the program's:
// the options are read by its table and checked by its rules. The run is not
// refused beyond the machine's memory (the estimate counts the level vectors
// of every block at once; the blocks are freed as they are delivered): the
// peak printed is what it took.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/fatal.h"
#include "potential/bdata.h"
#include "problem/run.h"
#include "wexla-3d/options.h"
#include "wexla-3d/outputs.h"

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double peak_gb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) * 1024.0 / 1e9;  // ru_maxrss in KB
}

}  // namespace

int main(int argc, char** argv) {
  return wexla::run_program("wexla3d_linelist_bench", [&] {
    int top = 20;
    std::vector<std::string> kept;
    for (int i = 1; i < argc; ++i) {
      const std::string a = argv[i];
      if (a == "--J-top" && i + 1 < argc) {
        top = std::stoi(argv[++i]);
      } else {
        kept.push_back(a);
      }
    }
    // The program's options with a --J it accepts, the J list then the bench's.
    std::vector<std::string_view> args(kept.begin(), kept.end());
    args.push_back("--J");
    args.push_back("1");
    wexla::app3d::Options o = wexla::app3d::parse_options(args);
    o.rotation_j.clear();
    for (int j = 0; j <= top; ++j) o.rotation_j.push_back(j);
    wexla::complete_bdata();

    const Clock::time_point start = Clock::now();
    wexla::problem::Run run(wexla::app3d::run_request(o), std::nullopt);
    wexla::app3d::Outputs outputs(o, run.problem());
    outputs.deliver(run);
    wexla::problem::Observer observer;
    run.solve(observer);
    const double solved = since(start);
    const Clock::time_point writing = Clock::now();
    outputs.write(run);
    const double written = since(writing), whole = since(start);

    const wexla::problem::Table& t = run.table();
    const std::size_t lines = run.transitions() ? run.transitions()->lines.size() : 0;
    const double stage = run.transitions() ? run.transitions()->seconds : 0.0;
    std::printf("J 0-%d up to %.0f cm-1, lower levels up to %s cm-1, %d threads\n", top, o.limit_cm1,
                o.lines.lower_limit_cm1 ? std::to_string(*o.lines.lower_limit_cm1).c_str() : "the limit",
                wexla::app3d::thread_count(o.threads));
    std::printf("levels %zu, lines %zu\n", t.rows.size(), lines);
    std::printf(
        "whole run %.1f s: solve, labels and lines %.1f s (of which the transitions stage %.1f s), files %.1f s\n",
        whole, solved, stage, written);
    std::printf("peak memory %.2f GB (estimate %.2f GB)\n", peak_gb(), run.memory().total() / 1e9);
    std::printf("lines per second: %.0f in the stage, %.0f over the whole run\n", stage > 0 ? lines / stage : 0.0,
                lines / whole);
    if (run.transitions() && run.transitions()->partition) {
      const wexla::linelist::PartitionSum& q = *run.transitions()->partition;
      std::printf("Q(%g K) = %.6g, the highest J's share %.2g, the share within kT of the limit %.2g\n", q.temperature,
                  q.q, q.top_j_share, q.limit_share);
    }
    for (const std::string& w : t.warnings) std::printf("warning: %s\n", w.c_str());
    return 0;
  });
}
