#pragma once
// A GoogleTest fixture with a fresh temporary folder per test.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace wexla::testing {

class TempDirTest : public ::testing::Test {
protected:
  const std::string& dir() const { return folder_.dir(); }
  std::string path(const std::string& name) const { return folder_.path(name); }

private:
  TempFolder folder_;
};

}  // namespace wexla::testing
