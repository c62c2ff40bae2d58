/*
 * Shrinks a screen capture into a picture no larger than the given bounds by averaging blocks of
 * screen pixels, then draws a frame and a short label for each place. MarkScreenshot sizes the
 * output and has Scale fill it. It then draws every kNearest place before every kMatch place, so
 * matches end up on top. Frame, Fill and Label all draw through Put, which drops pixels outside
 * the picture, and Label draws its characters with GlyphOf's 3x5 bitmaps.
 */
#include "imagesearch/marked_screenshot.h"

#include <algorithm>
#include <cmath>

namespace lansuo {
namespace {

// Pixels off the picture are dropped silently, so callers may draw frames and boxes that stick out
// past its edges.
void Put(DecodedPicture& out, int32_t x, int32_t y, const uint8_t colour[3]) {
  if (x < 0 || y < 0 || x >= out.width || y >= out.height) return;
  uint8_t* p = out.pixels.data() + (static_cast<size_t>(y) * out.width + x) * 3;
  p[0] = colour[0];
  p[1] = colour[1];
  p[2] = colour[2];
}

void Fill(DecodedPicture& out, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
          const uint8_t colour[3]) {
  for (int32_t y = std::max(y0, 0); y < std::min(y1, out.height); ++y) {
    for (int32_t x = std::max(x0, 0); x < std::min(x1, out.width); ++x) Put(out, x, y, colour);
  }
}

// The screen's columns (or rows) that make up each of `out` scaled ones.
std::vector<int32_t> Bounds(int32_t in, int32_t out) {
  // Holds out + 1 boundaries, computed in 64 bits so that i * in cannot overflow. For in 10 and
  // out 4 they are 0, 2, 5, 7 and 10, so the scaled columns cover 2, 3, 2 and 3 screen columns.
  std::vector<int32_t> bounds(static_cast<size_t>(out) + 1);
  for (int32_t i = 0; i <= out; ++i) {
    bounds[i] = static_cast<int32_t>(static_cast<int64_t>(i) * in / out);
  }
  return bounds;
}

void Scale(const PixelImage& screen, DecodedPicture& out) {
  const std::vector<int32_t> xs = Bounds(screen.Width(), out.width);
  const std::vector<int32_t> ys = Bounds(screen.Height(), out.height);
  const auto stride = 3 * static_cast<size_t>(screen.Width());
  // Holds per-channel sums for one output row at a time and is zeroed again before each row.
  std::vector<uint32_t> sums(3 * static_cast<size_t>(out.width));
  uint8_t* q = out.pixels.data();
  for (int32_t oy = 0; oy < out.height; ++oy) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int32_t y = ys[oy]; y < ys[oy + 1]; ++y) {
      const uint8_t* row = screen.Pixels() + static_cast<size_t>(y) * stride;
      for (int32_t ox = 0; ox < out.width; ++ox) {
        uint32_t* sum = sums.data() + 3 * static_cast<size_t>(ox);
        for (const uint8_t* p = row + 3 * static_cast<size_t>(xs[ox]);
             p < row + 3 * static_cast<size_t>(xs[ox + 1]); p += 3) {
          sum[0] += p[0];
          sum[1] += p[1];
          sum[2] += p[2];
        }
      }
    }
    const uint32_t rows = static_cast<uint32_t>(ys[oy + 1] - ys[oy]);
    for (int32_t ox = 0; ox < out.width; ++ox, q += 3) {
      // This is the count of screen pixels averaged into one output pixel. MarkScreenshot keeps
      // out no larger than the screen, so every span is at least one pixel and n is never 0.
      const uint32_t n = rows * static_cast<uint32_t>(xs[ox + 1] - xs[ox]);
      const uint32_t* sum = sums.data() + 3 * static_cast<size_t>(ox);
      // Adding n / 2 rounds to the nearest value: two pixels of 10 and 11 give (21 + 1) / 2 = 11.
      for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
    }
  }
}

void Frame(DecodedPicture& out, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool dashed,
           const uint8_t colour[3]) {
  // Two pixels wide, inside [x0, x1) x [y0, y1); dashes of 6 with gaps of 4.
  auto on = [&](int32_t along) { return !dashed || along % 10 < 6; };
  for (int32_t x = x0; x < x1; ++x) {
    if (!on(x - x0)) continue;
    for (int32_t d = 0; d < 2; ++d) {
      Put(out, x, y0 + d, colour);
      Put(out, x, y1 - 1 - d, colour);
    }
  }
  for (int32_t y = y0; y < y1; ++y) {
    if (!on(y - y0)) continue;
    for (int32_t d = 0; d < 2; ++d) {
      Put(out, x0 + d, y, colour);
      Put(out, x1 - 1 - d, y, colour);
    }
  }
}

void Label(DecodedPicture& out, int32_t x, int32_t y_above, int32_t y_below,
           const std::string& text, const uint8_t colour[3]) {
  std::string shown;
  for (char c : text) {
    // Only characters that GlyphOf can draw are kept.
    if ((c >= '0' && c <= '9') || c == '.' || c == '%') shown += c;
  }
  if (shown.empty()) return;
  const auto n = static_cast<int32_t>(shown.size());
  // Each glyph takes 3 columns plus a 1-column gap, plus a right margin. For "87.5%" that is 5 * 8
  // + 2 = 42 pixels.
  const int32_t width = n * 4 * kGlyphScale + kGlyphScale;
  int32_t y = y_above - kLabelHeight;
  // When the box would go above the top of the picture, it goes just below the frame instead.
  if (y < 0) y = y_below;
  // The std::max with 0 keeps the clamp range valid when the picture is smaller than the label.
  y = std::clamp(y, 0, std::max(0, out.height - kLabelHeight));
  x = std::clamp(x, 0, std::max(0, out.width - width));
  Fill(out, x, y, x + width, y + kLabelHeight, colour);
  for (int32_t i = 0; i < n; ++i) {
    const Glyph g = GlyphOf(shown[i]);
    const int32_t gx = x + kGlyphScale + i * 4 * kGlyphScale;
    for (int32_t row = 0; row < 5; ++row) {
      for (int32_t col = 0; col < 3; ++col) {
        // Bit 2 - col picks the column, so a row value of 5 (binary 101) lights the left and right
        // columns.
        if (!(g.rows[row] >> (2 - col) & 1)) continue;
        Fill(out, gx + col * kGlyphScale, y + kGlyphScale + row * kGlyphScale,
             gx + (col + 1) * kGlyphScale, y + kGlyphScale + (row + 1) * kGlyphScale,
             kTextColour);
      }
    }
  }
}

}  // namespace

Glyph GlyphOf(char c) {
  static constexpr Glyph kDigits[10] = {
      {{7, 5, 5, 5, 7}}, {{2, 6, 2, 2, 7}}, {{7, 1, 7, 4, 7}}, {{7, 1, 7, 1, 7}},
      {{5, 5, 7, 1, 1}}, {{7, 4, 7, 1, 7}}, {{7, 4, 7, 5, 7}}, {{7, 1, 1, 1, 1}},
      {{7, 5, 7, 5, 7}}, {{7, 5, 7, 1, 7}},
  };
  if (c >= '0' && c <= '9') return kDigits[c - '0'];
  if (c == '.') return {{0, 0, 0, 0, 2}};
  if (c == '%') return {{5, 1, 2, 4, 5}};
  return {};
}

DecodedPicture MarkScreenshot(const PixelImage& screen, const std::vector<MarkedPlace>& places,
                              int32_t max_width, int32_t max_height) {
  DecodedPicture out;
  if (screen.Width() < 1 || screen.Height() < 1 || max_width < 1 || max_height < 1) return out;
  // Capping the scale at 1 means the screen is never enlarged. For example, 1920x1080 within
  // 800x800 gives 0.4167, which is 800x450.
  const double scale = std::min({1.0, static_cast<double>(max_width) / screen.Width(),
                                 static_cast<double>(max_height) / screen.Height()});
  // The clamp keeps rounding from exceeding either the limit or the screen's own size.
  out.width = std::clamp(static_cast<int32_t>(std::lround(screen.Width() * scale)), 1,
                         std::min(max_width, screen.Width()));
  out.height = std::clamp(static_cast<int32_t>(std::lround(screen.Height() * scale)), 1,
                          std::min(max_height, screen.Height()));
  out.pixels.assign(3 * static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
  Scale(screen, out);
  const double sx = static_cast<double>(out.width) / screen.Width();
  const double sy = static_cast<double>(out.height) / screen.Height();
  // The nearest place first, so that a match drawn over it stays whole.
  for (MarkKind kind : {MarkKind::kNearest, MarkKind::kMatch}) {
    for (const MarkedPlace& place : places) {
      if (place.kind != kind) continue;
      const uint8_t* colour = kind == MarkKind::kMatch ? kMatchColour : kNearestColour;
      // Coordinates in doubles: a place may be anywhere, even off the screen.
      auto clip = [](double v, int32_t size) {
        // Coordinates are clamped to just beyond the picture before the cast, so a place far off
        // the screen cannot overflow int32.
        return static_cast<int32_t>(std::clamp(v, -1.0, size + 1.0));
      };
      const int32_t x0 = clip(std::floor(place.x * sx), out.width);
      const int32_t y0 = clip(std::floor(place.y * sy), out.height);
      int32_t x1 = clip(std::ceil((static_cast<double>(place.x) + place.width) * sx), out.width);
      int32_t y1 = clip(std::ceil((static_cast<double>(place.y) + place.height) * sy), out.height);
      // A place of zero width or height still gets a frame at least one pixel across.
      x1 = std::max(x1, x0 + 1);
      y1 = std::max(y1, y0 + 1);
      Frame(out, x0, y0, x1, y1, kind == MarkKind::kNearest, colour);
      Label(out, x0, y0, y1, place.text, colour);
    }
  }
  return out;
}

}  // namespace lansuo
