/*
 * Drives TerminalProgress with a hand-moved clock and a temporary file in place of the terminal,
 * so the text and timing of its updates can be checked without waiting.
 */
#include "wexla-2/progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace wexla {
namespace {

double fake_now = 0.0;
double fake_clock() { return fake_now; }

std::string contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  return s;
}

// One call per eigenvalue, 1/128 s apart (exact in binary).
std::string run(bool enabled, int n) {
  std::FILE* f = std::tmpfile();
  fake_now = 100.0;
  TerminalProgress p(f, enabled, fake_clock);
  for (int l = 1; l <= n; ++l) {
    p.settled(l, n);
    fake_now += 0.0078125;
  }
  p.end();
  const auto s = contents(f);
  std::fclose(f);
  return s;
}

TEST(Progress, UpdatesAFewTimesASecondAndBlanksTheLineAtTheEnd) {
  const auto s = run(true, 256);  // 2 s
  // Call l comes (l - 1) / 128 s after the start: call 33 at 0.25 s, shown as 0 s, and call 225 at
  // 1.75 s, shown as 2 s. The last call, at 255 / 128 s, falls just short of an eighth update.
  EXPECT_NE(s.find("\rwexla-2: eigenvalues settled 33 of 256, 0 s elapsed"), std::string::npos) << s;
  EXPECT_NE(s.find("settled 225 of 256, 2 s elapsed"), std::string::npos) << s;
  int updates = 0;
  for (std::size_t at = 0; (at = s.find("settled", at)) != std::string::npos; ++at) ++updates;
  EXPECT_EQ(updates, 7);  // at 0.25, 0.5, ... 1.75 s
  EXPECT_EQ(s.back(), '\r');
  EXPECT_EQ(s.find('\n'), std::string::npos);
}

TEST(Progress, ShortRunsAndNonTerminalsShowNothing) {
  // The 20th call comes at 19 / 128 s, about 0.15 s, before the first update is due.
  EXPECT_EQ(run(true, 20), "");
  EXPECT_EQ(run(false, 256), "");
}

}  // namespace
}  // namespace wexla
