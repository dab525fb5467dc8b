/*
 * Quotes text byte by byte, counting max_chars in source bytes, before escapes lengthen them.
 */
#include "common/excerpt.h"

#include <cstdio>

namespace wexla {

std::string excerpt(std::string_view text, std::size_t max_chars) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < max_chars; ++i) {
    // Where char is signed, byte 0xE9 would otherwise widen to 0xFFFFFFE9 and print wrongly.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(c));
      out += buf;
    }
  }
  if (text.size() > max_chars) out += "...";
  return out + '"';
}

}  // namespace wexla
