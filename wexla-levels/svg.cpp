/*
 * Supplies the pieces an SVG picture is drawn from: text made fit for XML, rounded coordinates,
 * axis ticks with labels, and the mapping from data to picture positions. Constructing a Document
 * sends the opening svg element, title and white background to the sink at once, so later elements
 * are drawn over the background.
 */
#include "wexla-levels/svg.h"

#include <cmath>
#include <cstdio>

#include "wexla-levels/utf8.h"

namespace wexla::svg {

std::string escape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    // A length of 0 marks a byte that begins no valid sequence; it is replaced alone, so the loop
    // still moves on.
    const std::size_t n = utf8_sequence(s, i);
    const auto c = static_cast<unsigned char>(s[i]);
    // XML 1.0 admits no control character but tab, line feed and carriage
    // return (not even as a reference), nor U+FFFE and U+FFFF.
    const bool not_xml = n == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r') ||
                         s.substr(i, n) == "\xEF\xBF\xBE" || s.substr(i, n) == "\xEF\xBF\xBF";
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

// Takes the smallest of 1, 2, 5 or 10 times a power of ten that reaches raw: 0 to 30000 with
// target 6 gives raw 5000, mag 1000, step 5000 and seven ticks.
std::vector<double> linear_ticks(double lo, double hi, int target) {
  std::vector<double> ticks;
  if (!(hi > lo) || target < 1) return ticks;
  const double raw = (hi - lo) / target;
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  double step = mag;
  for (const double f : {1.0, 2.0, 5.0, 10.0}) {
    step = f * mag;
    if (step >= raw) break;
  }
  // Multiplying a whole k by step avoids adding up rounding errors, and the slack keeps a tick
  // that falls on a positive hi.
  for (double k = std::ceil(lo / step); k * step <= hi * (1 + 1e-12); k += 1.0) ticks.push_back(k * step);
  return ticks;
}

std::string tick_label(double value, double spacing) {
  int decimals = 0;
  // A spacing of 0.05 gives 1.30, hence 2 decimals; the 1e-9 keeps rounding from giving 0.1 a
  // second decimal.
  if (spacing > 0 && spacing < 1) decimals = static_cast<int>(std::ceil(-std::log10(spacing) - 1e-9));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(value) < 1e-9 * spacing ? 0.0 : value);
  return buf;
}

double Scale::operator()(double v) const {
  // Nothing is clamped: a v outside v0 to v1 lands outside p0 to p1. The log form needs v, v0 and
  // v1 above zero.
  const double t = log ? (std::log10(v) - std::log10(v0)) / (std::log10(v1) - std::log10(v0)) : (v - v0) / (v1 - v0);
  return p0 + t * (p1 - p0);
}

Document::Document(LineSink& out, int width, int height, std::string_view title) : out_(out) {
  out_.line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  out_.line("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
            std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
            "\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"13\">");
  out_.line("<title>" + escape(title) + "</title>");
  out_.line("<rect x=\"0\" y=\"0\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
            "\" fill=\"white\"/>");
}

}  // namespace wexla::svg
