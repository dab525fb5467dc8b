#pragma once
// A check that a picture is well-formed XML, enough for the SVG the programs
// write: every tag closed in the order opened, attribute values in double
// quotes, no entity but the five predefined ones, no NaN or infinity in an
// attribute value.
#include <string>

namespace wexla::testing {

// "" when `text` passes; otherwise what is wrong and where.
std::string xml_fault(const std::string& text);

}  // namespace wexla::testing
