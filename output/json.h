#pragma once
// The values of strict JSON (RFC 8259), as the programs write them: a parser
// that admits nothing beyond the standard reads every one back.
//
//   json_number  a finite double in its shortest form that reads back to the
//                same bits (general_number, common/format.h: 0.1, 1e-300,
//                -0.0, 12.0); NaN and the infinities, which JSON lacks, as null
//   json_string  the text in double quotes: '"' and '\' escaped, line feed,
//                tab and carriage return as \n, \t, \r, every other control
//                character below 0x20 as \u00xx; each byte that does not start
//                a well-formed UTF-8 sequence (utf8.h) as \ufffd, the rest of
//                the text copied unchanged
//   json_bool    true or false
#include <string>
#include <string_view>

namespace wexla::output {

std::string json_number(double x);
std::string json_string(std::string_view text);
const char* json_bool(bool b);

}  // namespace wexla::output
