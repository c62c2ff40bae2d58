#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imagesearch/bmp.h"
#include "imagesearch/pixel_image.h"

namespace lansuo {

// A screen capture made small enough to show, with places framed on it and
// a short text (digits, "." and "%") written beside each.

enum class MarkKind {
  kMatch,    // a solid green frame, the text on green
  kNearest,  // a dashed red frame, the text on red
};

struct MarkedPlace {
  int32_t x = 0;  // on the screen, before scaling
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  MarkKind kind = MarkKind::kMatch;
  std::string text;  // e.g. "87.5%"; characters other than the above are left out
};

inline constexpr uint8_t kMatchColour[3] = {0, 200, 0};   // blue, green, red
inline constexpr uint8_t kNearestColour[3] = {0, 0, 230};
inline constexpr uint8_t kTextColour[3] = {255, 255, 255};

// The glyphs of the built-in font: 5 rows of 3 columns, the high bit of
// each row's 3 the left column; drawn at twice that size. All 0 for a
// character the font does not have.
struct Glyph {
  uint8_t rows[5] = {0, 0, 0, 0, 0};
};
Glyph GlyphOf(char c);
inline constexpr int32_t kGlyphScale = 2;
// The text's box: a margin of kGlyphScale pixels round the glyphs, one
// column of kGlyphScale pixels between them.
inline constexpr int32_t kLabelHeight = 5 * kGlyphScale + 2 * kGlyphScale;

// The screen scaled down (by averaging) to fit within max_width x
// max_height, never up, its proportions kept; each place framed in the
// colour of its kind (two pixels wide, inside the place's scaled rectangle,
// clipped to the picture) with its text in a box of that colour just above
// the frame (below it where there is no room above; kept inside the
// picture). An empty screen gives an empty picture.
DecodedPicture MarkScreenshot(const PixelImage& screen, const std::vector<MarkedPlace>& places,
                          int32_t max_width, int32_t max_height);

}  // namespace lansuo
