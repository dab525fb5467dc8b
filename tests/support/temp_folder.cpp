/*
 * Creates and deletes the folders that TempFolder owns.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace wexla::testing {

std::string make_temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "wexla-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  return pattern;
}

void remove_tree(const std::string& path) {
  std::error_code ignored;
  // The error_code overload reports failures without throwing, which suits the call from
  // ~TempFolder.
  std::filesystem::remove_all(path, ignored);
}

}  // namespace wexla::testing
