#pragma once
// Writing side of "ck.dat": one record appended per Lanczos step.
#include <string>

#include "coefficients/record.h"
#include "common/output_file.h"

namespace wexla {

class CoefficientWriter {
public:
  // Opens `name` for binary output from its start (an earlier file is replaced).
  explicit CoefficientWriter(std::string name) : file_(std::move(name), OutputFile::Mode::binary) {}
  void append(const LanczosRecord& r) {
    const auto bytes = encode(r);
    file_.write(bytes);
  }
  // Flushes and closes; a short file is reported, never left silently.
  void close() { file_.close(); }

private:
  OutputFile file_;
};

}  // namespace wexla
