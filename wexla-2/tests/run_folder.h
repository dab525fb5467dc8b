#pragma once
// A temporary working folder for the tests of the wexla-2 run: "ck.dat" written
// with CoefficientWriter or byte by byte, the report read back line by line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "coefficients/record.h"
#include "coefficients/writer.h"

namespace wexla::testing {

class SpectrumFolder {
public:
  SpectrumFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("wexla2-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~SpectrumFolder() { std::filesystem::remove_all(dir_); }
  SpectrumFolder(const SpectrumFolder&) = delete;
  SpectrumFolder& operator=(const SpectrumFolder&) = delete;

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  const std::filesystem::path& dir() const { return dir_; }

  void write_records(const std::vector<LanczosRecord>& records) const {
    CoefficientWriter w(path("ck.dat"));
    for (const auto& r : records) w.append(r);
    w.close();
  }
  void write_bytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::vector<std::string> lines(const std::string& name) const {
    std::ifstream in(path(name));
    std::vector<std::string> out;
    for (std::string s; std::getline(in, s);) out.push_back(s);
    return out;
  }

private:
  std::filesystem::path dir_;
};

// The 36 bytes of a record as a string, for files built by hand.
inline std::string record_bytes(const LanczosRecord& r) {
  const auto b = encode(r);
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

}  // namespace wexla::testing
