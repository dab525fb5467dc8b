#pragma once
// The outcome every file fault must have, whatever the program: it ends by
// itself (no signal) with status 2 and a message "<label>: ..." that names the
// file, never status 0 with incomplete output, and leaves no partial file.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "child.h"

namespace wexla::faults {

// Runs `program` in a fresh folder laid out by `prepare`, under `fault` (whose
// dir is set here), checks the outcome, hands the folder to `after` for checks
// of what was left in it, and removes the folder.
inline void expect_io_fault(const std::string& program, const std::string& label,
                            const std::function<void(const std::string& dir)>& prepare, Fault fault,
                            const std::string& file, const std::function<void(const std::string& dir)>& after = {}) {
  const std::string dir = make_temp_dir();
  prepare(dir);
  fault.dir = dir;
  const Outcome o = run(program, fault);
  EXPECT_FALSE(o.signalled) << "killed by signal " << o.status - 128 << "\n" << o.err;
  EXPECT_EQ(o.status, 2) << o.err;
  EXPECT_NE(o.err.find(file), std::string::npos) << "message does not name " << file << ":\n" << o.err;
  EXPECT_EQ(o.err.rfind(label + ": ", 0), 0u) << o.err;
  for (const auto& [name, what] : testing::folder_contents(dir)) {
    EXPECT_EQ(name.find(".partial-"), std::string::npos) << "left behind: " << name;
  }
  if (after) after(dir);
  remove_tree(dir);
}

}  // namespace wexla::faults
