// The JSON values: what a strict parser reads back from them.
#include "output/json.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace wexla::output {
namespace {

// Each value is checked twice: its text against the expected spelling, then the number strtod
// reads from that text against the original.
TEST(JsonNumber, FiniteValuesReadBackToTheSameBitsTheOthersAreNull) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},
      {12.0, "12.0"},  // a point, so that a reader keeps it a real number
      {-0.0, "-0.0"},
      {1e-300, "1e-300"},
      {4.9406564584124654e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {219474.63, "219474.63"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {kInf, "null"},
      {-kInf, "null"},
  };
  for (const auto& c : cases) {
    const std::string text = json_number(c.value);
    EXPECT_EQ(text, c.text);
    // The null cases stand for NaN and the infinities and hold no number to read back.
    if (text != "null") {
      const double back = std::strtod(text.c_str(), nullptr);
      // Compares bytes because == holds -0.0 and 0.0 equal and would miss a lost sign.
      EXPECT_EQ(std::memcmp(&back, &c.value, sizeof back), 0) << text;
    }
  }
}

TEST(JsonString, EscapesWhatJsonRequiresAndReplacesBytesThatAreNotUtf8) {
  const struct {
    const char* name;
    // A std::string, not a C string, so that the control character case can carry a NUL byte
    // inside its three characters.
    std::string text;
    std::string json;
  } cases[] = {
      {"plain", "wexla-2.out", "\"wexla-2.out\""},
      {"empty", "", "\"\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"line breaks and tab", "a\nb\tc\rd", "\"a\\nb\\tc\\rd\""},
      {"other controls", std::string("\x01\x1f\0", 3), "\"\\u0001\\u001f\\u0000\""},
      {"DEL needs no escape", "\x7f", "\"\x7f\""},
      {"two-, three- and four-byte sequences", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
      {"stray continuation byte", "a\x80z", "\"a\\ufffdz\""},
      {"sequence cut short: each byte replaced", "\xE2\x82", "\"\\ufffd\\ufffd\""},
      {"overlong form", "\xC0\xAF", "\"\\ufffd\\ufffd\""},
      {"surrogate", "\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
      {"a cut sequence before a quote", "\xC3\"", "\"\\ufffd\\\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(json_string(c.text), c.json) << c.name;
}

}  // namespace
}  // namespace wexla::output
