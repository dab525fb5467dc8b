#pragma once
// UTF-8 as the pictures (XML) and the JSON output need it: file names and
// labels come from the user and may hold any bytes.
#include <cstddef>
#include <string_view>

namespace wexla::output {

// Length (1 to 4) of the well-formed UTF-8 sequence that starts at s[i], or 0
// when the bytes there are not one (a stray continuation byte, a cut or
// overlong sequence, a surrogate, a code point above U+10FFFF).
std::size_t utf8_sequence(std::string_view s, std::size_t i);

// U+FFFD, the replacement character, in UTF-8: the text of a picture shows it
// in place of each byte that is not part of a well-formed sequence.
inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace wexla::output
