/*
 * Scans the text once from left to right, keeping the names of open elements on a stack, and
 * returns at the first fault found. Character data is checked one character at a time, a tag as a
 * whole.
 */
#include "tests/support/xml.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace wexla::testing {

std::string xml_fault(const std::string& s) {
  std::vector<std::string> open;
  std::size_t i = 0;
  if (s.rfind("<?xml", 0) == 0) i = s.find("?>") + 2;
  while (i < s.size()) {
    if (s[i] == '&') {
      bool known = false;
      for (const char* e : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
        known = known || s.compare(i, std::strlen(e), e) == 0;
      if (!known) return "unknown entity at " + std::to_string(i);
      // Only the '&' is stepped over; the rest of the entity then passes as plain text.
      ++i;
      continue;
    }
    if (s[i] == '>') return "stray > at " + std::to_string(i);
    if (s[i] != '<') {
      ++i;
      continue;
    }
    // The first '>' ends the tag, even one inside a quoted attribute value.
    const std::size_t end = s.find('>', i);
    if (end == std::string::npos) return "tag not closed at " + std::to_string(i);
    std::string tag = s.substr(i + 1, end - i - 1);
    i = end + 1;
    if (tag.empty()) return "empty tag at " + std::to_string(i);
    if (tag.find('<') != std::string::npos) return "< inside a tag: " + tag;
    if (tag.front() == '/') {
      if (open.empty() || open.back() != tag.substr(1)) return "</" + tag.substr(1) + "> closes nothing open";
      open.pop_back();
      continue;
    }
    const bool empty = tag.back() == '/';
    // Dropping the slash leaves "<g />" with the name "g" and a blank rest, which the attribute
    // loop skips.
    if (empty) tag.pop_back();
    const std::size_t space = tag.find(' ');
    const std::string name = tag.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : tag.substr(space);
    std::size_t p = 0;
    while (p < rest.size()) {
      if (std::isspace(static_cast<unsigned char>(rest[p]))) {
        ++p;
        continue;
      }
      // In ` x="1" y="2"` the '=' is at 2, the value starts at 4, its closing quote is at 5, and
      // the scan resumes at 6.
      const std::size_t eq = rest.find('=', p);
      if (eq == std::string::npos || eq + 1 >= rest.size() || rest[eq + 1] != '"')
        return "unquoted attribute in " + name;
      const std::size_t close = rest.find('"', eq + 2);
      if (close == std::string::npos) return "attribute not closed in " + name;
      const std::string value = rest.substr(eq + 2, close - eq - 2);
      // A substring test, so "-nan" and "inf" are caught wherever they stand in a list of numbers.
      if (value.find("nan") != std::string::npos || value.find("inf") != std::string::npos)
        return "not a number in " + name + ": " + value;
      p = close + 1;
    }
    if (!empty) open.push_back(name);
  }
  if (!open.empty()) return "<" + open.back() + "> never closed";
  return "";
}

}  // namespace wexla::testing
