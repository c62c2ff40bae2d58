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

// Whether the bytes are a BMP file that is read directly: signature "BM",
// more than 54 bytes, a header of at least 40 bytes, 24 bits per pixel and
// no compression.
bool IsPlainBmp24(std::string_view bytes);

// Reads such a file. Rows stored bottom first (positive height) and top first
// (negative height) both come out top row first. Refused, before anything is
// allocated: a width below 1, a height of 0, a pixel offset inside the
// headers, rows the file does not hold, or pixels beyond kMaxPixelBytes.
// `out.pixels` keeps its capacity for the next picture.
bool ReadPlainBmp24(std::string_view bytes, DecodedPicture& out);

// For any other BMP file: whether its header is one worth decoding: bits per
// pixel 1, 4, 8, 16, 24 or 32, a sound size within kMaxPixelBytes and, for
// uncompressed rows, a file that holds them all.
bool BmpHeaderIsSound(std::string_view bytes);

// A 24-bit BMP file of the pixels (layout of DecodedPicture): 54 bytes of
// headers, rows bottom first, each padded to a multiple of 4 bytes.
std::string EncodeBmp24(int32_t width, int32_t height, const uint8_t* pixels);

}  // namespace lansuo
