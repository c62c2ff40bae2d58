#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "imagesearch/bmp.h"

namespace lansuo {

// A picture as plain 24-bit pixels: rows from the top, each pixel 3 bytes in
// the order blue, green, red, no padding between rows. The pixel (x, y) is at
// byte (y * width + x) * 3.
class PixelImage {
 public:
  // Empties the holder.
  void Release();

  // Decodes picture bytes of a format we read (PNG, JPEG, GIF, BMP; see
  // picture_decode.h); false (and an empty holder) when they do not decode,
  // at once for content of any other format. Transparent parts come out
  // over opaque black.
  bool LoadFromBytes(std::string_view bytes);

  const uint8_t* Pixels() const { return pixels_.data(); }
  const uint8_t* PixelsEnd() const { return pixels_.data() + pixels_.size(); }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  // Channel values 0..255, or -1 outside the picture.
  int Red(int32_t x, int32_t y) const;
  int Green(int32_t x, int32_t y) const;
  int Blue(int32_t x, int32_t y) const;

  // Whether every pixel has the same colour; false for an empty holder.
  bool IsUniform() const;

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  PixelBytes pixels_;
};

}  // namespace lansuo
