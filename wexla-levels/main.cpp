// wexla-levels: the distinct converged levels of a wexla-1/wexla-2 run.
#include <string_view>
#include <vector>

#include "common/fatal.h"
#include "output/stderr_sink.h"
#include "output/stdout_sink.h"
#include "wexla-levels/app.h"
#include "wexla-levels/options.h"

int main(int argc, char** argv) {
  return wexla::run_program("wexla-levels", [&] {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    wexla::output::StdoutSink out;
    wexla::output::StderrSink messages;
    // Parsing finishes before run_levels starts, so no table work begins on a bad command line.
    // The status is held until out is closed, still inside run_program.
    const int status = wexla::run_levels(wexla::parse_options(args), out, messages);
    out.close();
    return status;
  });
}
