/*
 * Moves whole files between disk and memory in binary mode, so bytes pass unchanged. A failed read
 * gives an empty string, while a failed write throws. Line reading and folder snapshots both get
 * their bytes through read_file.
 */
#include "tests/support/files.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace wexla::testing {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();  // a read error (a folder) ends the copy, it does not throw
  return bytes.str();
}

std::vector<std::string> read_lines(const std::string& path) { return lines_of(read_file(path)); }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // "a" and "a\n" both give one line, "a\n\n" gives two and "" none.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::map<std::string, std::string> folder_contents(const std::string& dir) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> contents;
  std::error_code missing;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, missing)) {
    // Looks at the link itself, not its target, so a dangling link is still recorded.
    const fs::file_status st = e.symlink_status();
    std::string& what = contents[e.path().filename().string()];
    if (fs::is_symlink(st)) {
      what = "<link to " + fs::read_symlink(e.path()).string() + ">";
    } else if (fs::is_regular_file(st)) {
      what = read_file(e.path().string());
    } else if (fs::is_directory(st)) {
      what = "<folder>";
    } else {
      what = fs::is_fifo(st) ? "<fifo>" : "<other>";
    }
  }
  return contents;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Flushing brings out errors on buffered bytes; a failed open has already marked the stream, so
  // this one check covers both.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace wexla::testing
