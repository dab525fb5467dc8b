/*
 * Checks how one 32-bit whole number, kl, is taken from a text stream, and how input that cannot
 * supply it is refused. Accepted inputs are judged by the value and by what remains in the stream,
 * since the reader must not run past the character that ends the number. Refused inputs must throw
 * a Fatal with the I/O status and a line that names the source and what was found. Descriptors are
 * checked separately by check_input_fd, which needs no stream.
 */
#include "wexla-2/read_kl.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "common/fatal.h"

namespace wexla {
namespace {

TEST(ReadKl, TakesTheFirstWholeNumberOfTheInput) {
  struct Case {
    std::string input;
    std::int32_t kl;
    std::string rest;  // what is left unread
  };
  // The one character that ends the number is consumed with it: "7,8,9" leaves "8,9", and "12\r\n"
  // leaves only "\n". An item may have 256 characters, here 255 zeros and the 9.
  const Case cases[] = {
      {"10000\n", 10000, ""},
      {"10000", 10000, ""},
      {"\n\n   \n  42  junk after it\nnext line", 42, " junk after it\nnext line"},
      {"\t7,8,9\n", 7, "8,9\n"},
      {"5/\n", 5, "\n"},
      {"12\r\n", 12, "\n"},
      {"+3 ", 3, ""},
      {"-4\n", -4, ""},
      {"0\n", 0, ""},
      {"000000000000000000000000000000017\n", 17, ""},
      {"2147483647\n", 2147483647, ""},
      // The longest item and the most blanks before it that are read.
      {std::string(255, '0') + "9 x", 9, "x"},
      {std::string(65536, '\n') + "8", 8, ""},
      {"-2147483648\n", -2147483647 - 1, ""},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    EXPECT_EQ(read_kl(in), c.kl) << '"' << c.input << '"';
    // These iterators work on the stream buffer directly, so they keep blanks and still work when
    // read_kl has reached the end of the input.
    const std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rest, c.rest) << '"' << c.input << '"';
  }
}

TEST(ReadKl, RefusesWhatIsNotAWholeNumberNamingWhatWasRead) {
  struct Case {
    std::string input, message_part;
  };
  // The explicit length 4 keeps the zero byte in "1\0002\n", where a plain literal would stop
  // after the 1; the message shows that byte as \x00. Long items are quoted up to 40 characters,
  // then cut with "...".
  const Case cases[] = {
      {"", "end of input"},
      {"\n  \n\t\n", "end of input"},
      {"abc\n", "read \"abc\", which is not a whole number"},
      {"10.5\n", "read \"10.5\""},
      {"1e4\n", "read \"1e4\""},
      {"12abc 5\n", "read \"12abc\""},
      {"+\n", "read \"+\""},
      {"--5\n", "read \"--5\""},
      {"5-\n", "read \"5-\""},
      {",5\n", "read \",\" where kl was due"},
      {"/\n", "read \"/\" where kl was due"},
      {"2147483648\n", "read \"2147483648\", which is outside the 32-bit range"},
      {"-2147483649\n", "outside the 32-bit range"},
      {"99999999999999999999999999999\n", "outside the 32-bit range"},
      {std::string("1\0002\n", 4), "read \"1\\x002\""},
      {"\xff\xfe\n", "read \"\\xFF\\xFE\""},
      {std::string(100, '9') + "x", "read \"" + std::string(40, '9') + "...\""},
      // Input that cannot end in a kl is refused after a bounded read.
      {std::string(300, '7'), "an item of more than 256 characters"},
      {std::string(300, '\0'), "read \"\\x00\\x00"},
      {std::string(65537, ' ') + "5\n", "more than 65536 blanks and line breaks before any number"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    try {
      read_kl(in, "standard input");
      ADD_FAILURE() << "accepted \"" << c.input << '"';
    } catch (const Fatal& f) {
      EXPECT_EQ(f.status(), kIoStatus);
      // rfind with position 0 can match only at the start, so this demands that the line begins
      // with the name passed to read_kl.
      EXPECT_EQ(f.line().rfind("standard input: ", 0), 0u) << f.line();
      EXPECT_NE(f.line().find(c.message_part), std::string::npos) << f.line();
      EXPECT_NE(f.line().find("expected kl"), std::string::npos) << f.line();
    }
  }
}

// A standard input that cannot hold any text is named for what it is.
TEST(ReadKl, ClosedOrDirectoryInputIsNamed) {
  const int dir = ::open("/", O_RDONLY);
  ASSERT_GE(dir, 0);
  // Closing a duplicate yields a descriptor number known to be unused. The test opens nothing more
  // until the loop is done, because a new descriptor could be given the same number.
  const int closed = ::dup(dir);
  ASSERT_GE(closed, 0);
  ::close(closed);
  const struct {
    int fd;
    const char* message;
  } cases[] = {{dir, "standard input: is a directory; expected kl"},
               {closed, "standard input: is closed; expected kl"}};
  for (const auto& c : cases) {
    try {
      check_input_fd(c.fd);
      ADD_FAILURE() << c.message;
    } catch (const Fatal& f) {
      EXPECT_EQ(f.status(), kIoStatus);
      EXPECT_EQ(f.line().rfind(c.message, 0), 0u) << f.line();
    }
  }
  ::close(dir);
  // An empty source that is open and not a directory passes here; the lack of a number is for
  // read_kl to report, as "end of input".
  const int file = ::open("/dev/null", O_RDONLY);
  EXPECT_NO_THROW(check_input_fd(file));
  ::close(file);
}

}  // namespace
}  // namespace wexla
