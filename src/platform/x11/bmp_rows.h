#pragma once

#include <cstdint>

namespace lansuo::x11 {

// The largest capture, as a BMP file (imagesearch/bmp.h: BlankBmp24): a
// rectangle that needs more is refused.
inline constexpr uint64_t kLargestBmp = uint64_t{1} << 30;

// Where the pixels of an image from the server lie and how they are packed
// (an XImage in ZPixmap format of a true-colour visual).
struct ServerImage {
  const uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int bytes_per_line = 0;
  int bits_per_pixel = 0;  // 16, 24 or 32
  bool msb_first = false;  // byte order of each pixel
  uint32_t red_mask = 0;
  uint32_t green_mask = 0;
  uint32_t blue_mask = 0;
};

// Writes row `row` of the image as `image.width` pixels of blue, green, red
// (8 bits each) at `out`.
void ConvertRow(const ServerImage& image, int row, uint8_t* out);

}  // namespace lansuo::x11
