/*
 * Builds SVG elements as strings and passes them to a LineSink one at a time. Document writes the
 * prologue on construction, stick_axes adds elements through it, and finish() must come last
 * because no destructor writes the closing tag. A tick value from linear_ticks goes through Scale
 * and px to become a position, and through tick_label to become its text.
 */
#include "output/svg.h"

#include <cmath>
#include <cstdio>

#include "output/utf8.h"

namespace wexla::output::svg {

std::string escape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = utf8_sequence(s, i);
    const auto c = static_cast<unsigned char>(s[i]);
    // XML 1.0 admits no control character but tab, line feed and carriage
    // return (not even as a reference), nor U+FFFE and U+FFFF.
    const bool not_xml = n == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r') ||
                         s.substr(i, n) == "\xEF\xBF\xBE" || s.substr(i, n) == "\xEF\xBF\xBF";
    // A length of 0 marks a byte that starts no well-formed sequence. It is replaced alone and the
    // scan resumes at the next byte, so valid text after it survives.
    if (not_xml) {
      out += kReplacement;
      i += n == 0 ? 1 : n;
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out.append(s.substr(i, n));
    }
    i += n;
  }
  return out;
}

std::string px(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

std::vector<double> linear_ticks(double lo, double hi, int target) {
  std::vector<double> ticks;
  // Written as a negation so that a NaN bound also gives no ticks.
  if (!(hi > lo) || target < 1) return ticks;
  const double raw = (hi - lo) / target;
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  double step = mag;
  // Takes the first step not below the raw spacing. For [0, 100] and target 12, raw is 8.33 and
  // mag is 1, so 1, 2 and 5 are too small and the step is 10, giving 11 ticks.
  for (const double f : {1.0, 2.0, 5.0, 10.0}) {
    step = f * mag;
    if (step >= raw) break;
  }
  // Each tick is a whole multiple of the step, so rounding errors do not add up along the axis.
  // The slack keeps a last tick that rounding puts just above a positive hi.
  for (double k = std::ceil(lo / step); k * step <= hi * (1 + 1e-12); k += 1.0) ticks.push_back(k * step);
  return ticks;
}

std::string tick_label(double value, double spacing) {
  int decimals = 0;
  // A spacing of 0.05 gives ceil(1.30) = 2 decimals. The 1e-9 stops rounding in log10 from adding
  // a decimal to an exact power of ten.
  if (spacing > 0 && spacing < 1) decimals = static_cast<int>(std::ceil(-std::log10(spacing) - 1e-9));
  char buf[64];
  // A value that is zero but for rounding is printed as plain 0, without a minus sign.
  std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(value) < 1e-9 * spacing ? 0.0 : value);
  return buf;
}

double Scale::operator()(double v) const {
  // The log form needs v, v0 and v1 positive, and both forms need v0 and v1 to differ. Values
  // outside the range are extrapolated, not clamped.
  const double t = log ? (std::log10(v) - std::log10(v0)) / (std::log10(v1) - std::log10(v0)) : (v - v0) / (v1 - v0);
  return p0 + t * (p1 - p0);
}

// Only a reference to the sink is kept, so the sink must outlive the document.
Document::Document(LineSink& out, int width, int height, std::string_view title) : out_(out) {
  out_.line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  out_.line("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
            std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
            "\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"13\">");
  out_.line("<title>" + escape(title) + "</title>");
  out_.line("<rect x=\"0\" y=\"0\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
            "\" fill=\"white\"/>");
}

void stick_axes(Document& doc, const StickLayout& at, const Scale& x, double lo, double hi, std::string_view caption,
                std::string_view a1_colour, std::string_view b2_colour) {
  doc.add("<line x1=\"" + px(at.left) + "\" y1=\"" + px(at.axis) + "\" x2=\"" + px(at.right) + "\" y2=\"" +
          px(at.axis) + "\" stroke=\"black\"/>");
  doc.add("<line x1=\"" + px(at.left) + "\" y1=\"" + px(at.mid) + "\" x2=\"" + px(at.right) + "\" y2=\"" + px(at.mid) +
          "\" stroke=\"#999\" stroke-width=\"0.8\"/>");
  const auto ticks = linear_ticks(lo, hi, 12);
  // With fewer than two ticks there is no spacing to measure, so the whole range sets the number
  // of decimals.
  const double spacing = ticks.size() > 1 ? ticks[1] - ticks[0] : hi - lo;
  for (const double v : ticks) {
    const double p = x(v);
    doc.add("<line x1=\"" + px(p) + "\" y1=\"" + px(at.axis) + "\" x2=\"" + px(p) + "\" y2=\"" + px(at.axis + 6) +
            "\" stroke=\"black\"/>");
    doc.add("<line x1=\"" + px(p) + "\" y1=\"" + px(at.mid - at.reach) + "\" x2=\"" + px(p) + "\" y2=\"" + px(at.axis) +
            "\" stroke=\"#e4e4e4\" stroke-width=\"0.8\"/>");
    doc.add("<text x=\"" + px(p) + "\" y=\"" + px(at.axis + 21) + "\" text-anchor=\"middle\">" +
            tick_label(v, spacing) + "</text>");
  }
  doc.add("<text x=\"" + px(0.5 * (at.left + at.right)) + "\" y=\"" + px(at.axis + 48) + "\" text-anchor=\"middle\">" +
          escape(caption) + "</text>");
  doc.add("<text x=\"" + px(at.left - 8) + "\" y=\"" + px(at.mid - 0.5 * at.reach) + "\" text-anchor=\"end\" fill=\"" +
          std::string(a1_colour) + "\">A1</text>");
  doc.add("<text x=\"" + px(at.left - 8) + "\" y=\"" + px(at.mid + 0.5 * at.reach + 5) +
          "\" text-anchor=\"end\" fill=\"" + std::string(b2_colour) + "\">B2</text>");
}

// Only right ends are stored, so centres must come in ascending order. With half 10, centres 100,
// 105 and 130 get rows 0, 1 and 0: the third starts at 120, past row 0's end at 110.
int LabelRows::place(double centre, double half) {
  for (int row = 0; row < 3; ++row) {
    if (centre - half > last_[row]) {
      last_[row] = centre + half;
      return row;
    }
  }
  return -1;
}

}  // namespace wexla::output::svg
