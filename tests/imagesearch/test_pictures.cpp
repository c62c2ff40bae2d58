/*
 * Builds test pictures in memory as top-first rows of blue, green, red bytes, and turns them into
 * BMP files or loaded PixelImages. Pixels owns the bytes, and At, Set, Cut and Paste address them
 * by column and row. RandomPixels and DesktopPixels fill pictures from a std::mt19937, so the same
 * seed always gives the same picture. Bmp24 and Bmp24TopDown encode a picture, and LoadedImage
 * passes that encoding through PixelImage::LoadFromBytes, so tests see pixels exactly as a loaded
 * file would give them.
 */
#include "imagesearch/test_pictures.h"

#include <algorithm>
#include <cstring>

#include "imagesearch/bmp.h"

namespace lansuo::testing {

// The size is computed in size_t, so w * h * 3 does not overflow int32_t. Every pixel starts as
// the given colour.
Pixels::Pixels(int32_t w, int32_t h, uint8_t blue, uint8_t green, uint8_t red)
    : width(w), height(h), bgr(size_t(w) * size_t(h) * 3) {
  for (size_t i = 0; i < bgr.size(); i += 3) {
    bgr[i] = blue;
    bgr[i + 1] = green;
    bgr[i + 2] = red;
  }
}

void Pixels::Set(int32_t x, int32_t y, uint8_t blue, uint8_t green, uint8_t red) {
  uint8_t* p = At(x, y);
  p[0] = blue;
  p[1] = green;
  p[2] = red;
}

// Neither Cut nor Paste clips: each row is one memcpy with no bounds check, so the rectangle must
// lie inside both pictures.
Pixels Pixels::Cut(int32_t x, int32_t y, int32_t w, int32_t h) const {
  Pixels cut(w, h);
  for (int32_t r = 0; r < h; ++r) std::memcpy(cut.At(0, r), At(x, y + r), size_t(w) * 3);
  return cut;
}

void Pixels::Paste(const Pixels& picture, int32_t x, int32_t y) {
  for (int32_t r = 0; r < picture.height; ++r) {
    std::memcpy(At(x, y + r), picture.At(0, r), size_t(picture.width) * 3);
  }
}

// Each byte is the low 8 bits of one engine draw, so a 2 by 2 picture uses 12 draws.
Pixels RandomPixels(int32_t w, int32_t h, std::mt19937& random) {
  Pixels p(w, h);
  for (auto& b : p.bgr) b = static_cast<uint8_t>(random());
  return p;
}

namespace {

// Clips the rectangle to the picture. For example, x = -5 and w = 10 fill only columns 0 to 4, so
// windows and strokes may run past the edges.
void Fill(Pixels& p, int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t c[3]) {
  for (int32_t r = std::max(y, 0); r < std::min(y + h, p.height); ++r) {
    for (int32_t k = std::max(x, 0); k < std::min(x + w, p.width); ++k) p.Set(k, r, c[0], c[1], c[2]);
  }
}

}  // namespace

// Every random choice comes from this one engine in a fixed order, so adding or reordering a draw
// changes everything drawn after it.
Pixels DesktopPixels(int32_t w, int32_t h, uint32_t seed) {
  std::mt19937 random(seed);
  // Gives a value from 0 to n - 1. n must be positive, hence the + 1 and std::max(1, ...) at the
  // call sites.
  auto pick = [&](int n) { return static_cast<int32_t>(random() % uint32_t(n)); };
  const uint8_t wallpaper[3] = {160, 110, 40};
  Pixels p(w, h, wallpaper[0], wallpaper[1], wallpaper[2]);
  const uint8_t window[3] = {255, 255, 255};
  const uint8_t panel[3] = {240, 240, 240};
  const uint8_t title[3] = {200, 120, 40};
  const uint8_t ink[3] = {30, 30, 30};
  const uint8_t link[3] = {200, 90, 20};
  // Overlapping windows: flat client areas, a title bar, text rows.
  for (int n = 0; n < 6; ++n) {
    // With w = 300 this is 100 + pick(101), so windows are 100 to 200 wide. wy keeps each window
    // above the 40-row taskbar.
    const int32_t ww = w / 3 + pick(w / 3 + 1);
    const int32_t wh = h / 3 + pick(h / 3 + 1);
    const int32_t wx = pick(std::max(1, w - ww));
    const int32_t wy = pick(std::max(1, h - wh - 40));
    Fill(p, wx, wy, ww, wh, n % 2 ? window : panel);
    Fill(p, wx, wy, ww, 24, title);
    for (int32_t line = wy + 36; line + 12 < wy + wh; line += 18) {
      int32_t gx = wx + 8;
      const int32_t end = wx + ww - 8 - pick(ww / 2 + 1);
      while (gx + 8 < end) {
        const uint8_t* colour = pick(12) == 0 ? link : ink;
        // A glyph: a few strokes in an 7x11 cell, then a gap; words of 2 to 8.
        const int glyphs = 2 + pick(7);
        for (int g = 0; g < glyphs && gx + 8 < end; ++g, gx += 8) {
          // Bits 0 to 3 switch on up to four vertical strokes, and bits 4 to 11 give each one a
          // column offset of 0, 2, 4 or 6. Bits 12 to 15 and 16 to 23 do the same for horizontal
          // strokes at row offsets 0, 3, 6 or 9. This keeps every stroke inside the 7 by 11 cell.
          const auto shape = static_cast<uint32_t>(random());
          for (int s = 0; s < 4; ++s) {
            if (shape >> s & 1) Fill(p, gx + int32_t(shape >> (4 + 2 * s) & 3) * 2, line, 1, 11, colour);
            if (shape >> (12 + s) & 1) Fill(p, gx, line + int32_t(shape >> (16 + 2 * s) & 3) * 3, 7, 1, colour);
          }
        }
        // Each glyph advances 8 columns, and a word ends with 6 more.
        gx += 6;
      }
    }
  }
  // Taskbar with icons along the bottom.
  const uint8_t bar[3] = {48, 40, 32};
  Fill(p, 0, h - 40, w, 40, bar);
  // Icons are 32 pixels square, one every 48 columns from x = 8, and stop where a whole icon no
  // longer fits.
  for (int32_t ix = 8; ix + 32 < w; ix += 48) {
    const uint8_t face[3] = {uint8_t(random()), uint8_t(random()), uint8_t(random())};
    Fill(p, ix, h - 36, 32, 32, face);
    const uint8_t mark[3] = {uint8_t(255 - face[0]), uint8_t(255 - face[1]), uint8_t(face[2] / 2)};
    Fill(p, ix + 6 + pick(10), h - 30 + pick(10), 8 + pick(8), 8 + pick(8), mark);
  }
  // A few noisy pixels (a photo thumbnail's worth, scattered).
  for (int n = 0; n < w * h / 2000; ++n) {
    // The count is w * h / 2000, so 1920 by 1080 gives 1036 pixels.
    p.Set(pick(w), pick(h), uint8_t(random()), uint8_t(random()), uint8_t(random()));
  }
  return p;
}

std::string Bmp24(const Pixels& pixels) {
  return EncodeBmp24(pixels.width, pixels.height, pixels.bgr.data());
}

PixelImage LoadedImage(const Pixels& pixels) {
  PixelImage image;
  image.LoadFromBytes(Bmp24(pixels));
  return image;
}

std::vector<uint8_t> PixelsOf(const PixelImage& image) {
  return std::vector<uint8_t>(image.Pixels(), image.PixelsEnd());
}

// Reads the 4 bytes in host byte order. memcpy means `at` need not be aligned, but at + 4 must be
// within `bytes`.
uint32_t U32At(const std::string& bytes, size_t at) {
  uint32_t value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

std::string Bmp24TopDown(const Pixels& pixels) {
  // Same headers, height negated, rows in picture order.
  std::string file = Bmp24(pixels);
  // This overwrites the height field with its negative. Each row is then rewritten at its padded
  // stride: width 5 gives 15 row bytes and a stride of 16. The padding bytes stay as Bmp24 left
  // them.
  const int32_t negative = -pixels.height;
  std::memcpy(file.data() + 22, &negative, 4);
  const size_t row_bytes = size_t(pixels.width) * 3;
  const size_t stride = (row_bytes + 3) / 4 * 4;
  for (int32_t r = 0; r < pixels.height; ++r) {
    std::memcpy(file.data() + 54 + size_t(r) * stride, pixels.At(0, r), row_bytes);
  }
  return file;
}

}  // namespace lansuo::testing
