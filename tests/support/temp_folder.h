#pragma once
// Temporary folders for the tests: each one fresh, empty and of its own name
// (mkdtemp under the system temp folder, $TMPDIR), so that tests run in
// parallel never share a file.
#include <string>

namespace wexla::testing {

// A fresh empty folder; the caller removes it.
std::string make_temp_dir();

// Removes `path` and everything below it; a missing path is no error.
void remove_tree(const std::string& path);

// A fresh empty folder for the lifetime of the object.
class TempFolder {
public:
  TempFolder() : dir_(make_temp_dir()) {}
  ~TempFolder() { remove_tree(dir_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

private:
  std::string dir_;
};

}  // namespace wexla::testing
