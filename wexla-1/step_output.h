#pragma once
// Where the coefficients of each Lanczos step go in wexla-1: one log line, then
// one record of "ck.dat".

#include <string>

#include "coefficients/record.h"
#include "coefficients/writer.h"
#include "common/format.h"
#include "common/line_sink.h"
#include "wexla-1/lanczos.h"

namespace wexla {

// The log line of a step, format "(1x,i5,4f20.13)" with three of the four real
// fields used: a blank, k in 5 columns, then alpha, beta and sk in fixed point,
// 20 columns with 13 decimals each; 66 characters in all. A value too wide for
// its field shows as asterisks; the record keeps the full value.
// step_fields builds it in a fixed buffer, so the 10000 lines of a run allocate
// nothing; step_line returns the same text as a string.
FieldLine<66> step_fields(const LanczosRecord& r);
std::string step_line(const LanczosRecord& r);

class StepOutput final : public StepSink {
public:
  StepOutput(LineSink& log, CoefficientWriter& ck) : log_(log), ck_(ck) {}
  void step(const LanczosRecord& r) override {
    log_.line(step_fields(r).view());
    ck_.append(r);
  }

private:
  LineSink& log_;
  CoefficientWriter& ck_;
};

}  // namespace wexla
