#pragma once
// The rotational ladders of the vibrational states: a standalone SVG picture
// with one panel per vibrational parent (v1 v2 v3), J along the horizontal
// axis, the energy above the J = 0 ground level up (each panel its own energy
// scale: the ladders of different parents lie thousands of cm-1 apart), each
// level a short horizontal bar labelled J_KaKc (J, then Ka Kc as a subscript;
// a comma between Ka and Kc where either has two digits), "?" after the label
// of a level whose label the rules leave undecided.
//
// Panels are ordered by their parent's lowest level and laid three to a row.
// Ortho and para levels in two colours with a legend (each with the nuclear
// spin weight of its levels: water's 3 and 1, D2O's 6 and 3); where no level is
// either (a molecule without exchange symmetry) one colour and a legend that
// says so. Within one J of a panel the labels keep at least a line's height
// apart: taken from the lowest level up, a label that would come closer than
// that to the one below it moves up (a thin leader joins it to its bar), and a
// column pushed above the panel's top is pushed back down from the top. Every
// bar carries a tooltip with the label, parent, spin and energy. An empty list
// gives a picture that says "no levels".
#include <span>
#include <string>
#include <string_view>

#include "common/line_sink.h"

namespace wexla::output {

struct LadderLevel {
  int j = 0, ka = 0, kc = 0;    // J_KaKc
  double above_ground_cm1 = 0;  // energy above the J = 0 ground level, cm-1
  std::string parent;           // the vibrational parent as text, e.g. "0 1 0": one panel each
  std::string spin;             // "ortho", "para" or "" (no exchange symmetry)
  bool uncertain = false;       // the label is not decided by the rules
  int spin_weight = 0;          // nuclear spin weight of its spin, for the legend (0: water's, ortho 3, para 1)
};

// The label as plain text: "2_12", "10_1,10", with "?" when uncertain.
std::string ladder_label(const LadderLevel& level);

// The picture of `levels` (finite energies) under `title`.
void write_ladder_svg(std::span<const LadderLevel> levels, std::string_view title, LineSink& out);

}  // namespace wexla::output
