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
// The levels are coloured by their class in the legend (LadderLegend: for a
// molecule with exchange symmetry ortho and para, each with its nuclear spin
// weight), a level of no class in grey with the legend's words for it. Levels
// of one J closer than a bar's thickness (a K doublet such as 6_60/6_61 a
// hundredth of a cm-1 apart) share the bar's width, side by side, so each
// shows. Within one J of a panel the labels keep at least a line's height
// apart: taken from the lowest level up, a label that would come closer than
// that to the one below it moves up (a thin leader joins it to its bar), and
// a column pushed above the panel's top is pushed back down from the top.
// Every bar carries a tooltip with the label, parent, class and energy. An
// empty list gives a picture that says "no levels".
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/line_sink.h"

namespace wexla::output {

struct LadderLevel {
  int j = 0, ka = 0, kc = 0;    // J_KaKc
  double above_ground_cm1 = 0;  // energy above the J = 0 ground level, cm-1
  std::string parent;           // the vibrational parent as text, e.g. "0 1 0": one panel each
  std::string spin;             // its class in the legend ("ortho", "para"), "" for none
  bool uncertain = false;       // the label is not decided by the rules
};

// What the colours say: up to two classes of levels, drawn red and blue (a
// level is in the class its `spin` names), each with its words in the legend;
// the levels of no class are grey, and `unclassed` is the legend's words for
// them, shown when some level is of no class or there is no class.
struct LadderLegend {
  struct Class {
    std::string spin;
    std::string text;
  };
  std::vector<Class> classes;
  std::string unclassed;
};

// The label as plain text: "2_12", "10_1,10", with "?" when uncertain.
std::string ladder_label(const LadderLevel& level);

// The picture of `levels` (finite energies) under `title`.
void write_ladder_svg(std::span<const LadderLevel> levels, std::string_view title, const LadderLegend& legend,
                      LineSink& out);

}  // namespace wexla::output
