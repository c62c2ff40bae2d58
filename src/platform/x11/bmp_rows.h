#pragma once

#include <cstdint>
#include <string>

namespace lansuo::x11 {

// The bytes of a 24-bit bottom-up BMP file of `width` x `height` pixels: the
// 14-byte file header and the 40-byte bitmap header, then the rows (zeroed),
// each `BmpStride` bytes. Empty when the sizes are not positive or the file
// would pass `kLargestBmp` bytes.
inline constexpr uint64_t kLargestBmp = uint64_t{1} << 30;
std::string BlankBmp24(int32_t width, int32_t height);
inline uint64_t BmpStride(int32_t width) { return (static_cast<uint64_t>(width) * 3 + 3) & ~3ull; }
inline constexpr size_t kBmpHeaderSize = 54;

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
