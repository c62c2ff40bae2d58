#pragma once

#include <string_view>
#include <vector>

#include "ui/form.h"

namespace lansuo::ui {

// The forms were laid out for a 12-pixel font whose lines are 12 pixels
// apart, each wide character 12 pixels and each narrow one 6: a caption of
// several lines ("循环次数：\n\n等待时间：      秒") puts its lines beside
// the boxes and its units after them by that grid alone, and the clicker's
// hint leaves a run of blanks where the interval box lies. Such texts are
// painted on that grid, whatever the font's own metrics. Every toolkit
// places the characters where LayOutGridText says and only draws them.
struct TextGrid {
  int wide = 12;
  int narrow = 6;
  int line = 12;
  // Transparent labels centre their lines in their height and wrap at their
  // width; plain labels start at the top and break only at line ends.
  bool centred = false;
  // The bold face, which widens every character by one pixel.
  bool bold = false;
};

// The plain labels' grid.
inline constexpr TextGrid kPlainGrid = {};
// The transparent labels' bold 9-point face.
inline constexpr TextGrid kBoldGrid = {13, 7, 12, true, true};

// The grid a label of `kind` paints on.
const TextGrid& GridOf(ControlKind kind);

// Whether a label paints `text` on the grid; false: the text is one plain
// line at the top left, which the toolkit's own label draws as it is.
bool PaintsOnGrid(const TextGrid& grid, std::u32string_view text);

// How far a character moves the next one along: ASCII is narrow, the rest
// wide.
int GridAdvance(const TextGrid& grid, char32_t c);

// One character placed on the grid: its left edge and the top of its line,
// in the label's pixels.
struct GridCharacter {
  char32_t c = 0;
  int x = 0;
  int top = 0;

  bool operator==(const GridCharacter&) const = default;
};

// Where each character of `text` goes in a label `width` by `height`
// pixels. "\n" starts a line and "\r" is dropped; a centring grid breaks a
// line before the character that would run past the width (never before the
// first of a line), and centres the block of lines in the height when it
// fits.
std::vector<GridCharacter> LayOutGridText(const TextGrid& grid, std::u32string_view text,
                                          int width, int height);

// The baseline's distance below the top of a line for a font of that ascent
// and descent: the font's box centred in the grid's line.
double GridBaseline(const TextGrid& grid, double ascent, double descent);

}  // namespace lansuo::ui
