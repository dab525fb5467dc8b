// The option tables of docs/wexla-3d.md, made from wexla-3d's option table
// (options_manual of app3d/options.h): printed, or with --update FILE
// written into FILE between its two markers, the rest of FILE as it was.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app3d/options.h"

int main(int argc, char** argv) {
  using wexla::app3d::kManualBegin;
  using wexla::app3d::kManualEnd;
  const std::string manual = wexla::app3d::options_manual();
  if (argc == 1) {
    std::cout << manual;
    return 0;
  }
  if (argc != 3 || std::string(argv[1]) != "--update") {
    std::cerr << "usage: wexla3d-option-doc [--update FILE]\n";
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  std::stringstream doc;
  doc << in.rdbuf();
  const std::string text = doc.str();
  const std::size_t begin = text.find(kManualBegin), end = text.find(kManualEnd);
  if (!in || begin == std::string::npos || end == std::string::npos || end < begin) {
    std::cerr << "wexla3d-option-doc: " << argv[2] << ": expected the markers of the option tables\n";
    return 2;
  }
  const std::size_t from = begin + kManualBegin.size();
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << text.substr(0, from) << "\n\n" << manual << "\n" << text.substr(end);
  return out.good() ? 0 : 2;
}
