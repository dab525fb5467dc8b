// wexla-3d: the J = 0 vibrational levels of water, bend included.
#include <string_view>
#include <vector>

#include "common/fatal.h"
#include "output/stderr_sink.h"
#include "output/stdout_sink.h"
#include "potential/bdata.h"
#include "wexla-3d/app.h"
#include "wexla-3d/options.h"

int main(int argc, char** argv) {
  return wexla::run_program("wexla-3d", [&] {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    // Every option is checked before any work.
    const wexla::app3d::Options options = wexla::app3d::parse_options(args);
    // The constants record, completed once for the process: the grid builders read it.
    wexla::complete_bdata();
    wexla::output::StdoutSink out;
    wexla::output::StderrSink messages;
    const int status = wexla::app3d::run(options, out, messages);
    out.close();
    return status;
  });
}
