#pragma once
// Arrays in NumPy's .npy format, version 1.0, for analysis outside the
// programs (numpy.load reads them).
//
// A file is: the magic "\x93NUMPY", the version bytes 1 and 0, the header
// length as a little-endian 16-bit number, the header, then the values.
// The header is a Python dict literal,
//   {'descr': '<f8', 'fortran_order': False, 'shape': (2, 3), }
// ('<f8' little-endian 64-bit floats, '<i8' little-endian 64-bit integers;
// a one-dimensional shape is written "(5,)"), padded with spaces and ended by
// a line feed so that the values start at a multiple of 64 bytes. The values
// follow in C order (the last index fastest), little-endian whatever the
// machine's byte order.
//
// write_npy checks nothing about the file beyond what OutputFile checks
// (every write, io_error naming the file); the number of values must be the
// product of the shape (asserted). read_npy reads what write_npy writes (and
// any version 1.0 file of those two types in C order) and refuses anything
// else through io_error(path, what was found and what was expected).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/output_file.h"

namespace wexla::output {

// The bytes before the values: magic, version, length and padded header.
std::string npy_header(std::string_view descr, std::span<const std::size_t> shape);

void write_npy(OutputFile& file, std::span<const std::size_t> shape, std::span<const double> values);
void write_npy(OutputFile& file, std::span<const std::size_t> shape, std::span<const std::int64_t> values);

// The same in pieces, for an array that is not held in one place: the header,
// then the values in C order in as many calls as it takes (their count the
// caller's to match with the shape).
void write_npy_header(OutputFile& file, std::string_view descr, std::span<const std::size_t> shape);
void write_npy_values(OutputFile& file, std::span<const double> values);
void write_npy_values(OutputFile& file, std::span<const std::int64_t> values);

struct NpyArray {
  std::string descr;               // "<f8" or "<i8"
  std::vector<std::size_t> shape;  // C order
  std::vector<double> f8;          // the values of a '<f8' array
  std::vector<std::int64_t> i8;    // the values of a '<i8' array
};

NpyArray read_npy(const std::string& path);

}  // namespace wexla::output
