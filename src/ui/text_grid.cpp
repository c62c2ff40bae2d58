/*
 * Places a label's characters on a fixed pixel grid: GridOf picks the grid by label kind,
 * PaintsOnGrid says whether the grid is used at all, and LayOutGridText advances each character by
 * GridAdvance to give its left edge and line top.
 */
#include "ui/text_grid.h"

namespace lansuo::ui {

const TextGrid& GridOf(ControlKind kind) {
  return kind == ControlKind::kTransparentLabel ? kBoldGrid : kPlainGrid;
}

bool PaintsOnGrid(const TextGrid& grid, std::u32string_view text) {
  return grid.centred || text.find(U'\n') != std::u32string_view::npos;
}

int GridAdvance(const TextGrid& grid, char32_t c) { return c < 0x80 ? grid.narrow : grid.wide; }

std::vector<GridCharacter> LayOutGridText(const TextGrid& grid, std::u32string_view text,
                                          int width, int height) {
  std::vector<GridCharacter> placed;
  int line = 0;
  int x = 0;
  for (char32_t c : text) {
    if (c == U'\r') continue;
    if (c == U'\n') {
      ++line;
      x = 0;
      continue;
    }
    // The x > 0 test stops a break before a line's first character, so a character wider than the
    // label still gets its own line.
    if (grid.centred && x > 0 && x + GridAdvance(grid, c) > width) {
      ++line;
      x = 0;
    }
    placed.push_back({c, x, line * grid.line});
    x += GridAdvance(grid, c);
  }
  const int block = (line + 1) * grid.line;
  if (grid.centred && block < height) {
    // Two lines make a 24-pixel block, so in a 40-pixel label each top moves down (40-24)/2 = 8.
    const int top = (height - block) / 2;
    for (GridCharacter& at : placed) at.top += top;
  }
  return placed;
}

double GridBaseline(const TextGrid& grid, double ascent, double descent) {
  return (grid.line + ascent - descent) / 2.0;
}

}  // namespace lansuo::ui
