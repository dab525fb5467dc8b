/*
 * Turns the text of a report into a Report, or ends the program through io_error at the first
 * departure from the layout. parse() pulls lines one at a time from a LineSource, which hides
 * whether they come from a string or an open file, bounds their length and counts them. The two
 * header lines are read and cross-checked first, because kl decides how many level lines must
 * follow; then come the level lines, then a bounded run of blank ones. parse_report() and
 * read_report() differ just in the source they set up.
 */
#include "report/reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "common/fatal.h"

namespace wexla {
namespace {

namespace layout = report_layout;

// What parse_real() yields for asterisks and for NaN or Infinity; parse() then refuses it as an
// energy but keeps it in z.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kMaxTrailingLines = 100;
// Counts characters of the input, before escaping: 40 unprintable bytes become 160 characters of
// message.
constexpr std::size_t kExcerpt = 40;

// Lines without their break (and without a CR before it); `broken` tells whether
// a break ended the line. A line longer than kMaxLineLength ends the program.
class LineSource {
public:
  explicit LineSource(std::string name) : name_(std::move(name)) {}
  virtual ~LineSource() = default;
  // The view points into storage of the source; FileLines reuses its buffer, so a line must be
  // used up before the next call. The count rises before the length check, so the message names
  // the line that is too long.
  bool next(std::string_view& line, bool& broken) {
    if (!fetch(line, broken)) return false;
    ++number_;
    // fetch() hands over at most 257 characters, enough to tell a line that is too long from one
    // of exactly 256. The check precedes the removal of the CR, so a CR counts towards the length.
    if (line.size() > static_cast<std::size_t>(layout::kMaxLineLength)) {
      io_error(name_, "line " + std::to_string(number_) + ": longer than " + std::to_string(layout::kMaxLineLength) +
                          " characters, not a line of a report (it starts " + quoted_excerpt(line) + ")");
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }
  // Number of the line last fetched, from 1; 0 before the first call of next().
  int number() const { return number_; }

protected:
  // The next line, at most kMaxLineLength + 1 characters of it.
  virtual bool fetch(std::string_view& line, bool& broken) = 0;
  const std::string name_;

private:
  int number_ = 0;
};

// Holds a view, not a copy: the text must outlive this object.
class TextLines final : public LineSource {
public:
  TextLines(const std::string& name, std::string_view text) : LineSource(name), text_(text) {}

private:
  bool fetch(std::string_view& line, bool& broken) override {
    // A text ending in a line break gives no empty line after it: "a\n" is one line.
    if (pos_ >= text_.size()) return false;
    const std::size_t end = text_.find('\n', pos_);
    broken = end != std::string_view::npos;
    const std::size_t stop = broken ? end : text_.size();
    // The view is cut at 257 characters, but pos_ still moves past the whole line.
    line = text_.substr(pos_, std::min(stop - pos_, static_cast<std::size_t>(layout::kMaxLineLength) + 1));
    pos_ = broken ? end + 1 : text_.size();
    return true;
  }
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Reads byte by byte into a fixed buffer: nothing beyond one line too long is
// ever read, whatever the file is (a device gives endless bytes).
class FileLines final : public LineSource {
public:
  FileLines(const std::string& name, std::FILE* f) : LineSource(name), file_(f) {}

private:
  bool fetch(std::string_view& line, bool& broken) override {
    std::size_t n = 0;
    broken = false;
    for (;;) {
      // Kept as int, since a char could not tell the byte 0xff from EOF.
      const int c = std::getc(file_);
      if (c == EOF) {
        // EOF stands for the end of the file and for a failed read alike. A folder that opens
        // without error is caught here, at its first read.
        if (std::ferror(file_)) io_error(name_, std::string("cannot read: ") + std::strerror(errno));
        break;
      }
      if (c == '\n') {
        broken = true;
        break;
      }
      // n is below the buffer size here, as the loop ends once the buffer is full.
      buf_[n++] = static_cast<char>(c);
      if (n == buf_.size()) break;  // too long: next() refuses it
    }
    // No characters and no break is the end of the file; no characters with a break is an empty
    // line, which counts.
    if (n == 0 && !broken) return false;
    line = std::string_view(buf_.data(), n);
    return true;
  }
  // Not owned: read_report() closes it.
  std::FILE* file_;
  std::array<char, layout::kMaxLineLength + 1> buf_{};
};

// Strips blanks in front, and blanks and tabs behind. A line of nothing but blanks and tabs
// therefore becomes empty, while a tab before a number stays and makes its parse fail.
std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The number must fill the whole trimmed text: "12x" fails, and so does a value beyond int.
// from_chars takes no leading '+', so it is dropped first.
bool parse_int(std::string_view s, int& v) {
  s = trim(s);
  if (s.empty()) return false;
  if (s.front() == '+') s.remove_prefix(1);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// False for an empty text, so a blank field is not taken for an overflowed one.
bool all_asterisks(std::string_view s) { return !s.empty() && s.find_first_not_of('*') == std::string_view::npos; }

bool non_finite_word(std::string_view s) {
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  return s == "NaN" || s == "Inf" || s == "Infinity";
}

// A fixed-point or exponent field: "4636.25", "-0.123456E-05", "0.123456+100".
bool parse_real(std::string_view field, double& v) {
  // An infinity becomes NaN too and loses its sign. The result is true in these cases, so a caller
  // that needs a finite value must test for it.
  std::string_view s = trim(field);
  if (all_asterisks(s) || non_finite_word(s)) {
    v = kNaN;
    return true;
  }
  // Keeps the copy below within buf; the fields of the layout, at most 20 wide, stay under this
  // limit.
  if (s.empty() || s.size() > 40) return false;
  // Each character may gain an 'e' before it: room for twice the field.
  char buf[2 * 40 + 1];
  std::size_t n = 0;
  // "-0.150000-100" becomes "-0.150000e-100": the first sign stands at i = 0 and is copied, the
  // second follows a digit and gains an 'e'. In "0.1E+01" the sign follows a letter, so nothing is
  // inserted.
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // An exponent sign without its letter (three exponent digits).
    if ((c == '+' || c == '-') && i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9') buf[n++] = 'e';
    buf[n++] = c == 'E' || c == 'D' ? 'e' : c;
  }
  // from_chars accepts a leading '-' but no '+'.
  const char* first = buf[0] == '+' ? buf + 1 : buf;
  const auto r = std::from_chars(first, buf + n, v);
  // Out of range (an exponent beyond the doubles) is no number either.
  return r.ec == std::errc() && r.ptr == buf + n;
}

// Columns count from 1 in messages: column 27 with width 15 gives "columns 28-42".
std::string columns(const layout::Field& f) {
  return "columns " + std::to_string(f.column + 1) + "-" + std::to_string(f.column + f.width);
}

// The line must reach the field: substr throws when the column lies beyond its end. parse() checks
// for 72 columns before it calls this.
std::string_view field_of(std::string_view line, const layout::Field& f) {
  return line.substr(static_cast<std::size_t>(f.column), static_cast<std::size_t>(f.width));
}

[[noreturn]] void bad_line(const std::string& name, int line, const std::string& what) {
  io_error(name, "line " + std::to_string(line) + ": " + what);
}

Report parse(std::string name, LineSource& lines) {
  Report rep;
  rep.name = std::move(name);
  const std::string& file = rep.name;
  std::string_view line;
  bool broken = false;

  if (!lines.next(line, broken)) io_error(file, "is empty, expected line 1 \"   kl=\" with the number of steps");
  {
    // Just blanks may precede "kl=". The number is read in free format, so its column does not
    // matter.
    const std::size_t at = line.find("kl=");
    if (at == std::string_view::npos || !trim(line.substr(0, at)).empty() || !parse_int(line.substr(at + 3), rep.kl)) {
      bad_line(file, 1, "expected \"   kl=\" and the number of steps, found " + quoted_excerpt(line));
    }
  }
  if (!lines.next(line, broken)) io_error(file, "ends after line 1, expected line 2 \" kl,ierr=\"");
  {
    const std::size_t at = line.find("kl,ierr=");
    int kl2 = 0;
    // Trimmed first, so the first blank found in it separates the two numbers: in "10000
    // 0" it is at 5. Without the label, rest is empty and no gap is found.
    std::string_view rest = at == std::string_view::npos ? std::string_view() : trim(line.substr(at + 8));
    const std::size_t gap = rest.find(' ');
    if (at == std::string_view::npos || gap == std::string_view::npos || !parse_int(rest.substr(0, gap), kl2) ||
        !parse_int(rest.substr(gap), rep.ierr)) {
      bad_line(file, 2, "expected \" kl,ierr=\" and two numbers, found " + quoted_excerpt(line));
    }
    if (kl2 != rep.kl) {
      bad_line(file, 2, "kl = " + std::to_string(kl2) + " differs from kl = " + std::to_string(rep.kl) + " of line 1");
    }
  }
  if (rep.kl < 1) bad_line(file, 1, "kl = " + std::to_string(rep.kl) + ": the report holds no level");
  // Must come before the reserve() below, so that a damaged kl cannot ask for a huge allocation.
  if (rep.kl > layout::kMaxLevels) {
    bad_line(file, 1,
             "kl = " + std::to_string(rep.kl) + " is above " + std::to_string(layout::kMaxLevels) +
                 ", the most steps wexla-2 takes");
  }
  if (rep.ierr != 0) {
    bad_line(file, 2, "ierr = " + std::to_string(rep.ierr) + ": the eigen step computed nothing (kl too large?)");
  }

  rep.lines.reserve(static_cast<std::size_t>(rep.kl));
  for (int i = 1; i <= rep.kl; ++i) {
    const int at = Report::file_line(i);
    if (!lines.next(line, broken)) {
      io_error(file, "ends after line " + std::to_string(at - 1) + ": " + std::to_string(i - 1) +
                         " of kl = " + std::to_string(rep.kl) + " level lines (the report is cut short)");
    }
    // The size excludes the line break and a CR before it. A line of 72 columns without a break is
    // refused as well, because the layout ends every line with one.
    if (static_cast<int>(line.size()) < layout::kLevelWidth || !broken) {
      bad_line(file, at,
               "partial level line (" + std::to_string(line.size()) + " columns" + (broken ? "" : ", no line break") +
                   "; expected 72 columns (i7,f20.12,3e15.6))");
    }
    ReportLine r;
    if (!parse_int(field_of(line, layout::kIndex), r.index)) {
      bad_line(file, at,
               columns(layout::kIndex) + ": expected the level index " + std::to_string(i) + ", found " +
                   quoted_excerpt(field_of(line, layout::kIndex)));
    }
    // Catches lines that were dropped, repeated or swapped.
    if (r.index != i) {
      bad_line(file, at, "level index " + std::to_string(r.index) + ", expected " + std::to_string(i));
    }
    struct Target {
      const layout::Field& field;
      double* to;
    };
    // Left to right, so the message names the leftmost bad field.
    const Target fields[] = {
        {layout::kEnergy, &r.energy}, {layout::kZ1, &r.z1}, {layout::kZ2, &r.z2}, {layout::kZ3, &r.z3}};
    for (const Target& t : fields) {
      if (!parse_real(field_of(line, t.field), *t.to)) {
        bad_line(file, at,
                 columns(t.field) + ": " + std::string(t.field.name) + " " + quoted_excerpt(field_of(line, t.field)) +
                     " is not a number");
      }
    }
    // Just the energy is tested: a NaN in z1, z2 or z3 stays in the line for the caller.
    if (!std::isfinite(r.energy)) {
      const std::string_view e = field_of(line, layout::kEnergy);
      bad_line(file, at,
               columns(layout::kEnergy) + ": the energy cannot be read: " + quoted_excerpt(trim(e)) +
                   (all_asterisks(trim(e)) ? " (a value too wide for F20.12: 1e7 cm-1 or more, -1e6 or less)"
                                           : " is not a finite number"));
    }
    // The line has at least 72 columns here, so substr is valid and gives an empty view at exactly
    // 72. Trailing blanks are accepted.
    if (!trim(line.substr(static_cast<std::size_t>(layout::kLevelWidth))).empty()) {
      bad_line(file, at, "unexpected text after column 72");
    }
    // wexla-2 sorts its eigenvalues; a descent means the lines were altered.
    if (!rep.lines.empty() && r.energy < rep.lines.back().energy) {
      // The comparison is strict, so equal energies pass.
      bad_line(file, at,
               "energy " + std::string(trim(field_of(line, layout::kEnergy))) + " is below that of level " +
                   std::to_string(rep.lines.back().index) + ": the level lines are not in ascending order");
    }
    rep.lines.push_back(r);
  }
  for (int extra = 0; lines.next(line, broken); ++extra) {
    if (!trim(line).empty()) {
      bad_line(file, lines.number(), "unexpected text after the kl = " + std::to_string(rep.kl) + " level lines");
    }
    if (extra == kMaxTrailingLines) {
      bad_line(
          file, lines.number(),
          "more than " + std::to_string(kMaxTrailingLines) + " blank lines after the last level line: not a report");
    }
  }
  return rep;
}

}  // namespace

std::string quoted_excerpt(std::string_view text) {
  std::string out = "\"";
  const std::size_t n = std::min(text.size(), kExcerpt);
  for (std::size_t i = 0; i < n; ++i) {
    // Unsigned, since a negative char would spoil the range test and the shift that picks the hex
    // digit.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    }
  }
  out += '"';
  // Placed after the closing quote, so the dots cannot be taken for part of the text.
  if (text.size() > n) out += "...";
  return out;
}

Report parse_report(std::string name, std::string_view text) {
  // Copies the name, so moving it into parse() on the next line is fine.
  TextLines lines(name, text);
  return parse(std::move(name), lines);
}

Report read_report(const std::string& path) {
  // Binary mode, so the bytes arrive untranslated; next() removes the CR of a CR LF break itself.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) io_error(path, std::string("cannot open for reading: ") + std::strerror(errno));
  struct Closer {
    std::FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{f};
  FileLines lines(path, f);
  return parse(path, lines);
}

}  // namespace wexla
