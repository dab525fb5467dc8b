#pragma once
// A fresh temporary folder per test, and the message of a fatal end.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

#include "common/fatal.h"

namespace wexla::testing {

class TempDirTest : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("wexla-levels-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
            std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

private:
  std::filesystem::path dir_;
};

// The line of the Fatal that `body` ends with, or "" when it returns.
inline std::string fatal_line(const std::function<void()>& body) {
  try {
    body();
  } catch (const Fatal& f) {
    return f.line();
  }
  return "";
}

}  // namespace wexla::testing
