/*
 * Reads a fixed-column spectrum report and checks it strictly. read_report loads the whole file
 * into memory and hands it to parse_report, which pulls lines through one Lines cursor: two header
 * lines, then exactly kl level lines, then nothing but blanks. The small parsers return false on
 * bad text, and parse_report turns that into a message with file, line and columns through
 * bad_line, which does not return. A report that comes back therefore has kl lines in index order.
 */
#include "wexla-levels/report.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "common/fatal.h"

namespace wexla {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kLevelWidth = 72;  // 7 + 20 + 3 * 15

// A forward-only cursor over text it does not own; the lines it hands out are views, valid only
// while that text lives.
class Lines {
public:
  explicit Lines(std::string_view text) : text_(text) {}
  // Next line without its break; `broken` tells whether a break ended it.
  bool next(std::string_view& line, bool& broken) {
    // Text that ends in a line break gives no extra empty line, because the position then equals
    // the size.
    if (pos_ >= text_.size()) return false;
    const std::size_t end = text_.find('\n', pos_);
    broken = end != std::string_view::npos;
    const std::size_t stop = broken ? end : text_.size();
    line = text_.substr(pos_, stop - pos_);
    // Drops the carriage return of a CRLF break, so that it does not count as a column.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = broken ? end + 1 : text_.size();
    ++number_;
    return true;
  }
  int number() const { return number_; }

private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int number_ = 0;
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The whole trimmed field must be one number that fits an int: "  42" is read, while "4 2", "12x"
// and an overflowing value are refused.
bool parse_int(std::string_view s, int& v) {
  s = trim(s);
  if (s.empty()) return false;
  // std::from_chars takes a minus sign but no leading plus.
  if (s.front() == '+') s.remove_prefix(1);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool all_asterisks(std::string_view s) { return !s.empty() && s.find_first_not_of('*') == std::string_view::npos; }

bool non_finite_word(std::string_view s) {
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  return s == "NaN" || s == "Inf" || s == "Infinity";
}

// A fixed-point or exponent field: "4636.25", "-0.123456E-05", "0.123456+100".
bool parse_real(std::string_view field, double& v) {
  std::string_view s = trim(field);
  // Fields that did not fit or are not finite become NaN and count as read, so one such number
  // does not reject the report. An infinity loses its sign here.
  if (all_asterisks(s) || non_finite_word(s)) {
    v = kNaN;
    return true;
  }
  // The limit of 40 characters is what keeps the loop below inside buf, which has room for 80.
  if (s.empty() || s.size() > 40) return false;
  // Each character may gain an 'e' before it: room for twice the field.
  char buf[2 * 40 + 1];
  std::size_t n = 0;
  // Rewrites the field into the form std::from_chars reads: "0.123456+100" becomes
  // "0.123456e+100". In "-0.123456E-05" no letter is added, since the first sign has nothing
  // before it and the second follows a letter, not a digit.
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // An exponent sign without its letter (three exponent digits).
    if ((c == '+' || c == '-') && i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9') buf[n++] = 'e';
    buf[n++] = c == 'E' || c == 'D' ? 'e' : c;
  }
  const char* first = buf[0] == '+' ? buf + 1 : buf;
  const auto r = std::from_chars(first, buf + n, v);
  // Out of range (an exponent beyond the doubles) is no number either.
  return r.ec == std::errc() && r.ptr == buf + n;
}

[[noreturn]] void bad_line(const std::string& name, int line, const std::string& what) {
  io_error(name, "line " + std::to_string(line) + ": " + what);
}

}  // namespace

Report parse_report(std::string name, std::string_view text) {
  Report rep;
  rep.name = std::move(name);
  // Messages must use this name, because the parameter has been moved from.
  const std::string& file = rep.name;
  Lines lines(text);
  std::string_view line;
  bool broken = false;

  if (!lines.next(line, broken)) io_error(file, "is empty, expected line 1 \"   kl=\" with the number of steps");
  {
    const std::size_t at = line.find("kl=");
    if (at == std::string_view::npos || !trim(line.substr(0, at)).empty() || !parse_int(line.substr(at + 3), rep.kl)) {
      bad_line(file, 1, "expected \"   kl=\" and the number of steps, found \"" + std::string(line) + "\"");
    }
  }
  if (!lines.next(line, broken)) io_error(file, "ends after line 1, expected line 2 \" kl,ierr=\"");
  {
    const std::size_t at = line.find("kl,ierr=");
    int kl2 = 0;
    std::string_view rest = at == std::string_view::npos ? std::string_view() : trim(line.substr(at + 8));
    const std::size_t gap = rest.find(' ');
    // The two position tests come first because substr throws when its start is npos. For "400 0"
    // the blank at position 3 splits the rest into kl = 400 and ierr = 0.
    if (at == std::string_view::npos || gap == std::string_view::npos || !parse_int(rest.substr(0, gap), kl2) ||
        !parse_int(rest.substr(gap), rep.ierr)) {
      bad_line(file, 2, "expected \" kl,ierr=\" and two numbers, found \"" + std::string(line) + "\"");
    }
    if (kl2 != rep.kl) {
      bad_line(file, 2, "kl = " + std::to_string(kl2) + " differs from kl = " + std::to_string(rep.kl) + " of line 1");
    }
  }
  // From here on kl is at least 1, so the cast to an unsigned size below cannot wrap.
  if (rep.kl < 1) bad_line(file, 1, "kl = " + std::to_string(rep.kl) + ": the report holds no level");
  if (rep.ierr != 0) {
    bad_line(file, 2, "ierr = " + std::to_string(rep.ierr) + ": the eigen step computed nothing (kl too large?)");
  }

  // kl comes from the file: reserve no more lines than the text can hold.
  const std::size_t room = text.size() / (kLevelWidth + 1) + 1;
  rep.lines.reserve(std::min(static_cast<std::size_t>(rep.kl), room));
  for (int i = 1; i <= rep.kl; ++i) {
    const int at = Report::file_line(i);
    if (!lines.next(line, broken)) {
      io_error(file, "ends after line " + std::to_string(at - 1) + ": " + std::to_string(i - 1) + " of kl = " +
                         std::to_string(rep.kl) + " level lines (the report is cut short)");
    }
    // The length test makes the fixed column cuts below valid. The break is required even on the
    // last line, since without it the line may have been cut off while being written.
    if (static_cast<int>(line.size()) < kLevelWidth || !broken) {
      bad_line(file, at, "partial level line (" + std::to_string(line.size()) + " columns" +
                             (broken ? "" : ", no line break") + "; expected 72 columns (i7,f20.12,3e15.6))");
    }
    ReportLine r;
    if (!parse_int(line.substr(0, 7), r.index)) {
      bad_line(file, at, "columns 1-7: expected the level index " + std::to_string(i) + ", found \"" +
                             std::string(line.substr(0, 7)) + "\"");
    }
    if (r.index != i) {
      bad_line(file, at, "level index " + std::to_string(r.index) + ", expected " + std::to_string(i));
    }
    struct Field {
      std::size_t col;
      std::size_t width;
      double* to;
      const char* what;
    };
    // Columns count from 0 here and from 1 in messages, so the energy at {7, 20} is reported as
    // columns 8-27. The pointers lead into r, which is new for each line.
    const Field fields[] = {{7, 20, &r.energy, "energy"},
                            {27, 15, &r.z1, "z(i,1)"},
                            {42, 15, &r.z2, "z(i,2)"},
                            {57, 15, &r.z3, "z(i,3)"}};
    for (const Field& f : fields) {
      if (!parse_real(line.substr(f.col, f.width), *f.to)) {
        bad_line(file, at, std::string("columns ") + std::to_string(f.col + 1) + "-" +
                               std::to_string(f.col + f.width) + ": " + f.what + " \"" +
                               std::string(line.substr(f.col, f.width)) + "\" is not a number");
      }
    }
    if (!trim(line.substr(kLevelWidth)).empty()) {
      bad_line(file, at, "unexpected text after column 72");
    }
    if (!rep.lines.empty() && !std::isnan(r.energy)) {
      // wexla-2 sorts its eigenvalues; a descent means the lines were altered.
      for (auto p = rep.lines.rbegin(); p != rep.lines.rend(); ++p) {
        // Steps back over NaN energies to the last real number: after 10 and NaN, a 9 is compared
        // with 10 and refused. Equal energies pass, as copies of one level may print alike.
        if (std::isnan(p->energy)) continue;
        if (r.energy < p->energy) {
          bad_line(file, at, "energy " + std::string(line.substr(7, 20)) + " is below that of level " +
                                 std::to_string(p->index) + ": the level lines are not in ascending order");
        }
        break;
      }
    }
    rep.lines.push_back(r);
  }
  while (lines.next(line, broken)) {
    if (!trim(line).empty()) {
      bad_line(file, lines.number(), "unexpected text after the kl = " + std::to_string(rep.kl) + " level lines");
    }
  }
  return rep;
}

Report read_report(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) io_error(path, std::string("cannot open for reading: ") + std::strerror(errno));
  std::string text;
  char buf[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
  // fread returns 0 both at the end and on an error, so ferror has to tell them apart. It and
  // errno are saved before fclose, which may change errno.
  const bool failed = std::ferror(f) != 0;
  const int err = errno;
  std::fclose(f);
  if (failed) io_error(path, std::string("cannot read: ") + std::strerror(err));
  return parse_report(path, text);
}

}  // namespace wexla
