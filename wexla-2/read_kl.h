#pragma once
// Reading of kl, the number of Lanczos steps, from the user's input.
//
// kl is the first whole number of the input in free format: blanks, tabs,
// carriage returns and empty lines before it are passed over; the number is an
// optional sign and decimal digits, ended by a blank, a tab, a comma, a slash, a
// line break or the end of the input; whatever follows it is not read. The
// stream is consumed up to and including the character that ends the number.
//
// Anything else ends the program through io_error(source, ...) with a message
// naming what was read and what was expected: the end of the input before any
// number, an item that is not a whole number ("10.5", "abc", "1e4", a leading
// comma), a number outside the 32-bit range, more than 65536 blanks before the
// number or an item of more than 256 characters (an endless or binary input:
// reading stops there). Memory use is constant however long the input or the
// item is; the message shows at most its first 40 characters, with bytes that
// are not printable written as \xNN.
//
// check_input_fd(fd, source) is called on standard input before anything is
// opened: a descriptor that is closed or is a directory ends the program
// through io_error naming it as such ("standard input: is closed; ...").
#include <cstdint>
#include <istream>
#include <string_view>

namespace wexla {

std::int32_t read_kl(std::istream& in, std::string_view source = "standard input");
void check_input_fd(int fd, std::string_view source = "standard input");

}  // namespace wexla
