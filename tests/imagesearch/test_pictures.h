#pragma once

// Picture files made by the tests themselves, and pixels to put in them.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "imagesearch/pixel_image.h"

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

// The pixels loaded as a picture is (through their BMP file), and the
// pixels of a loaded picture.
PixelImage LoadedImage(const Pixels& pixels);
std::vector<uint8_t> PixelsOf(const PixelImage& image);

// The little-endian 32-bit field at byte `at` of a file.
uint32_t U32At(const std::string& bytes, size_t at);

// PNG of 8-bit RGBA pixels (4 bytes red, green, blue, alpha per pixel).
std::string PngRgba(int32_t w, int32_t h, const std::vector<uint8_t>& rgba);
// PNG, uncompressed TGA and baseline 4:4:4 JPEG files of the pixels (opaque).
std::string Png(const Pixels& pixels);
std::string Tga(const Pixels& pixels);
std::string Jpeg(const Pixels& pixels);

// A PNG file written chunk by chunk: `rows` are the scanlines (without their
// filter byte) in the given bit depth and colour type (0 grey, 2 RGB,
// 3 palette, 4 grey and alpha, 6 RGBA); PLTE and tRNS are written when
// `palette` (RGB triplets) or `transparency` is not empty.
std::string PngRaw(int32_t w, int32_t h, int bit_depth, int colour_type,
                   const std::vector<std::string>& rows, const std::string& palette = {},
                   const std::string& transparency = {});

// JPEG files written by TurboJPEG: baseline with full-size chroma, the
// pixels' luminance alone, progressive with chroma at half size both ways,
// or CMYK stored inverted as Adobe writes it (so that red = C * K / 255 gives
// the pixels back).
enum class JpegKind { kBaseline444, kGrey, kProgressive420, kCmyk };
std::string JpegOf(const Pixels& pixels, JpegKind kind);

// A GIF file written by giflib: a logical screen with a global palette and a
// first frame of palette indices, optionally with a transparent index, an
// own palette, interlaced rows, and a second frame after it.
struct GifLayout {
  int screen_width = 0;
  int screen_height = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices{};  // width * height, rows from the top
  std::vector<uint8_t> palette{};  // RGB triplets; 2, 4, ... 256 colours
  std::vector<uint8_t> frame_palette{};  // when not empty, the frame's own
  int transparent = -1;
  bool interlace = false;
  bool second_frame = false;  // all index 1, covering the screen
};
std::string Gif(const GifLayout& layout);

}  // namespace lansuo::testing
