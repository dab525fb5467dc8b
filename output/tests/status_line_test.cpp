// The status line: what reaches the stream for a sequence of texts.
#include "output/status_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace wexla::output {
namespace {

// The bytes written for `texts` shown one after the other, then clear().
std::string written(bool enabled, const std::vector<std::string>& texts) {
  std::FILE* f = std::tmpfile();
  {
    StatusLine line(f, enabled);
    for (const std::string& t : texts) line.show(t);
    line.clear();
    line.clear();  // a second clear finds nothing to blank
  }
  std::rewind(f);
  std::string s;
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  std::fclose(f);
  return s;
}

TEST(StatusLine, RewritesInPlacePadsShorterTextsAndBlanksTheLongest) {
  const struct {
    const char* name;
    bool enabled;
    std::vector<std::string> texts;
    std::string bytes;
  } cases[] = {
      {"one text", true, {"abc"}, "\rabc\r   \r"},
      {"a shorter text blanks the tail", true, {"abcdef", "xy"}, "\rabcdef\rxy    \r      \r"},
      {"the widest text so far counts", true, {"abcdef", "xy", "pqr"}, "\rabcdef\rxy    \rpqr   \r      \r"},
      {"a longer text needs no padding", true, {"ab", "wxyz"}, "\rab\rwxyz\r    \r"},
      {"nothing shown, nothing cleared", true, {}, ""},
      {"not enabled: nothing at all", false, {"abc", "d"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(written(c.enabled, c.texts), c.bytes) << c.name;
}

}  // namespace
}  // namespace wexla::output
