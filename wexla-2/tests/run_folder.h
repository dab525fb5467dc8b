#pragma once
// A temporary working folder for the tests of the wexla-2 run: "ck.dat" written
// with CoefficientWriter or byte by byte, the report read back line by line.
#include <string>
#include <vector>

#include "coefficients/record.h"
#include "coefficients/writer.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace wexla::testing {

class SpectrumFolder : public TempFolder {
public:
  void write_records(const std::vector<LanczosRecord>& records) const {
    CoefficientWriter w(path("ck.dat"));
    for (const auto& r : records) w.append(r);
    w.close();
  }
  void write_bytes(const std::string& name, const std::string& bytes) const { write_file(path(name), bytes); }
  std::vector<std::string> lines(const std::string& name) const { return read_lines(path(name)); }
};

// The 36 bytes of a record as a string, for files built by hand.
inline std::string record_bytes(const LanczosRecord& r) {
  const auto b = encode(r);
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

}  // namespace wexla::testing
