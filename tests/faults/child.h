#pragma once
// The fault tests' names for the child runner and the file helpers of the test
// support library: a Fault is the setup of one child run.
#include <string>

#include "tests/support/child.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace wexla::faults {

using Fault = testing::ChildSetup;
using testing::make_temp_dir;
using testing::Outcome;
using testing::read_file;
using testing::remove_tree;
using testing::write_file;

inline Outcome run(const std::string& program, const Fault& fault) { return testing::run_child(program, fault); }

}  // namespace wexla::faults
