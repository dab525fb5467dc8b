/*
 * Whole-file reads and writes through binary streams, so no line-end translation alters the bytes.
 */
#include "tests/support/files.h"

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
  // A final '\n' adds no empty line: "a\nb\n" and "a\nb" both give two lines.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Flushing here brings out a failed open or write while it can still be thrown.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace wexla::testing
