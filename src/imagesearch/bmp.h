#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/large_buffer.h"

namespace lansuo {

// Decoded pixels, in large memory that resize() does not zero.
using PixelBytes = std::vector<uint8_t, LargeAllocator<uint8_t>>;

// The pixels of a decoded picture: rows from the top, 3 bytes blue, green,
// red per pixel, no padding.
struct DecodedPicture {
  int32_t width = 0;
  int32_t height = 0;
  PixelBytes pixels;
};

// Whether the bytes are a BMP file of a kind ReadBmp reads: signature "BM",
// a header of 12 (OS/2), 40, 52, 56, 108 or 124 bytes, and one of the
// layouts below. Damage (a lying size, missing rows) is not looked at here.
//   1, 4, 8 bits   indices into the colour table, uncompressed; 8 bits also
//                  run-length encoded (RLE8), 4 bits also RLE4
//   16, 32 bits    uncompressed, with the default masks (5-5-5; 8-8-8) or
//                  with colour masks (BI_BITFIELDS)
//   24 bits        uncompressed
bool IsReadableBmp(std::string_view bytes);

// Reads such a file. Rows stored bottom first (positive height) and top first
// (negative height) both come out top row first; a fourth byte or an alpha
// mask is no transparency and is dropped. Every pixel is written: an index
// past the colour table is black, and so are the pixels that run-length rows
// skip. Refused, before anything is allocated: a width below 1, a height of
// 0, a pixel offset inside the headers, rows the file does not hold,
// run-length data that ends before its end mark, or a size beyond
// kMaxPixelBytes or beyond what the file can pack. `out.pixels` keeps its
// capacity for the next picture.
bool ReadBmp(std::string_view bytes, DecodedPicture& out);

// 24-bit BMP files, as pictures are encoded and screens captured on every
// platform: the 14-byte file header and the 40-byte bitmap header, then the
// rows bottom first, 3 bytes blue, green, red a pixel, each row padded to a
// multiple of 4 bytes.
inline constexpr size_t kBmp24HeaderBytes = 54;
inline uint64_t Bmp24Stride(int32_t width) { return (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t{3}; }

// Such a file of `width` x `height` black pixels, for the caller to fill in.
// Empty when a size is below 1 or the file would pass `largest_file` bytes
// (or what its header's size field holds).
std::string BlankBmp24(int32_t width, int32_t height,
                       uint64_t largest_file = std::numeric_limits<uint32_t>::max());

// Such a file of the pixels (layout of DecodedPicture); empty as BlankBmp24
// or without pixels.
std::string EncodeBmp24(int32_t width, int32_t height, const uint8_t* pixels);

}  // namespace lansuo
