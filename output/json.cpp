/*
 * Turns single values into the text of JSON tokens, keeping no state between calls; strings are
 * walked one UTF-8 sequence at a time.
 */
#include "output/json.h"

#include <cmath>
#include <cstdio>

#include "common/format.h"
#include "output/utf8.h"

namespace wexla::output {

std::string json_number(double x) { return std::isfinite(x) ? general_number(x) : "null"; }

std::string json_string(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = utf8_sequence(s, i);
    // A malformed byte is replaced alone, so scanning resumes at the very next byte.
    if (n == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    const char c = s[i];
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        // Without the cast a lead byte such as 0xc3 would be negative where char is signed, pass
        // as below 0x20 and be escaped.
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += buf;
        } else {
          out.append(s.substr(i, n));
        }
    }
    i += n;
  }
  return out + "\"";
}

const char* json_bool(bool b) { return b ? "true" : "false"; }

}  // namespace wexla::output
