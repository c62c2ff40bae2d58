#pragma once

// Picture files made by the tests themselves, and pixels to put in them.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace lansuo::testing {

// Pixels in the PixelImage layout: rows from the top, 3 bytes blue, green,
// red per pixel.
struct Pixels {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> bgr;

  Pixels() = default;
  Pixels(int32_t w, int32_t h, uint8_t blue = 0, uint8_t green = 0, uint8_t red = 0);
  uint8_t* At(int32_t x, int32_t y) { return bgr.data() + (size_t(y) * size_t(width) + size_t(x)) * 3; }
  const uint8_t* At(int32_t x, int32_t y) const {
    return bgr.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
  }
  void Set(int32_t x, int32_t y, uint8_t blue, uint8_t green, uint8_t red);
  // The w by h rectangle whose top-left corner is (x, y).
  Pixels Cut(int32_t x, int32_t y, int32_t w, int32_t h) const;
  // Copies `picture` with its top-left corner at (x, y).
  void Paste(const Pixels& picture, int32_t x, int32_t y);
};

Pixels RandomPixels(int32_t w, int32_t h, std::mt19937& random);

// A synthetic desktop: flat windows with title bars, rows of text-like
// glyphs, a taskbar with icons, and a few noisy pixels.
Pixels DesktopPixels(int32_t w, int32_t h, uint32_t seed);

// 24-bit BMP files: rows bottom first as a capture stores them, or top first
// (negative height).
std::string Bmp24(const Pixels& pixels);
std::string Bmp24TopDown(const Pixels& pixels);

// PNG of 8-bit RGBA pixels (4 bytes red, green, blue, alpha per pixel).
std::string PngRgba(int32_t w, int32_t h, const std::vector<uint8_t>& rgba);
// PNG, TGA and JPEG files of the pixels (opaque).
std::string Png(const Pixels& pixels);
std::string Tga(const Pixels& pixels);
std::string Jpeg(const Pixels& pixels);

}  // namespace lansuo::testing
