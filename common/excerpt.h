#pragma once
// A short, safe quotation of text that came from a user or a file, for
// messages: in double quotes, at most `max_chars` characters of it, every byte
// that a terminal would not show as itself (controls, DEL, bytes above 0x7E)
// written as \xNN, and "..." inside the closing quote when the text is longer:
//   excerpt("a\x1b[2J")  ->  "a\x1B[2J"   (quotes included)
#include <cstddef>
#include <string>
#include <string_view>

namespace wexla {

std::string excerpt(std::string_view text, std::size_t max_chars = 40);

}  // namespace wexla
