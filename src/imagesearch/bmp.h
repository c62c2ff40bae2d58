#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lansuo {

// The pixels of a decoded picture: rows from the top, 3 bytes blue, green,
// red per pixel, no padding.
struct DecodedPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;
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

// A 24-bit BMP file of the pixels (layout of DecodedPicture): 54 bytes of
// headers, rows bottom first, each padded to a multiple of 4 bytes.
std::string EncodeBmp24(int32_t width, int32_t height, const uint8_t* pixels);

}  // namespace lansuo
