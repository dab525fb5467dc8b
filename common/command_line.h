#pragma once
// The command line of a program that takes no arguments: wexla-1 and wexla-2
// read nothing from it but a request for their help or their version.
//
//   no argument      the program runs (returns false)
//   --help           `help` is printed to standard output (returns true)
//   --version        "<program> 0.9.0" is printed likewise (returns true)
//   anything else    io_error("command line", ...) naming the first argument
//                    not understood and giving the usage line
//                    "usage: wexla-2 [--help | --version]", status 2.
// A program calls it first, before any file is opened, and ends with status 0
// when it returns true: nothing in the working folder is touched. The printed
// text is flushed and checked; a failed write is io_error("standard output").
#include <span>
#include <string_view>

namespace wexla {

bool answer_command_line(std::string_view program, std::span<const char* const> args, std::string_view help);

}  // namespace wexla
