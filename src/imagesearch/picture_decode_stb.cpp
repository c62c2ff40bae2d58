// The one place that includes the stb_image decoder (Debian's libstb-dev).
#include <cstdlib>
#include <limits>
#include <memory>

#include "imagesearch/picture_decode.h"
#include "imagesearch/picture_limits.h"

namespace {

// No single allocation of the decoder may exceed this: a backstop behind the
// size checks below (a 16-bit RGBA picture at the pixel limit needs less).
constexpr size_t kMaxDecoderAllocation = size_t{1} << 30;

void* DecoderMalloc(size_t size) {
  return size > kMaxDecoderAllocation ? nullptr : std::malloc(size);
}
void* DecoderRealloc(void* block, size_t size) {
  return size > kMaxDecoderAllocation ? nullptr : std::realloc(block, size);
}

}  // namespace

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_MALLOC(size) DecoderMalloc(size)
#define STBI_REALLOC(block, size) DecoderRealloc(block, size)
#define STBI_FREE(block) std::free(block)
#include <stb/stb_image.h>

namespace lansuo {
namespace {

// No format the decoder reads packs more pixels into one byte of file than
// this (a one-bit PNG of one colour comes to about 8,300 at deflate's best);
// a header promising more is lying about what follows it.
constexpr uint64_t kMaxPixelsPerFileByte = 16384;

// The decoder (version 2.27 as packaged) trusts the symbol counts of a JPEG
// Huffman table: counts adding up to more than 256 write past its tables.
// Such a file is refused here. Before the first scan the marker segments are
// walked as the decoder walks them; from the first scan on, every byte pair
// FF C4 is checked as a table, since well-formed scan data never holds one.
bool JpegHuffmanTablesFit(std::string_view bytes) {
  const size_t n = bytes.size();
  auto get8 = [&](size_t at) -> uint32_t { return at < n ? static_cast<uint8_t>(bytes[at]) : 0; };
  auto tables_fit = [&](size_t at) {  // `at`: the segment's length field
    int64_t left = int64_t{get8(at) << 8 | get8(at + 1)} - 2;
    at += 2;
    while (left > 0) {
      const uint32_t kind = get8(at++);
      if ((kind >> 4) > 1 || (kind & 15) > 3) return true;  // refused by the decoder
      uint32_t symbols = 0;
      for (int i = 0; i < 16; ++i) symbols += get8(at++);
      if (symbols > 256) return false;
      at += symbols;
      left -= 17 + int64_t{symbols};
    }
    return true;
  };
  if (get8(0) != 0xFF || get8(1) != 0xD8) return true;  // not a JPEG file
  size_t at = 2;
  while (at < n) {
    if (get8(at++) != 0xFF) continue;
    uint32_t marker = 0xFF;
    while (marker == 0xFF && at < n) marker = get8(at++);
    if (marker == 0xDA) break;  // first scan
    if (marker == 0xD9) return true;
    if (marker == 0xC4 && !tables_fit(at)) return false;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    const uint32_t length = get8(at) << 8 | get8(at + 1);
    if (length < 2) return true;  // refused by the decoder
    at += length;
  }
  for (; at + 1 < n; ++at) {
    if (get8(at) == 0xFF && get8(at + 1) == 0xC4 && !tables_fit(at + 2)) return false;
  }
  return true;
}

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

bool DecodeWithStb(std::string_view bytes, bool ignore_alpha, DecodedPicture& out) {
  out.width = out.height = 0;
  out.pixels.clear();
  if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    return false;
  }
  if (!JpegHuffmanTablesFit(bytes)) return false;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  if (!stbi_info_from_memory(data, length, &width, &height, &channels)) return false;
  // A BMP stored top row first reports its height negative here.
  if (height < 0 && height != std::numeric_limits<int>::min()) height = -height;
  if (width < 1 || height < 1) return false;
  const uint64_t pixel_count = uint64_t(width) * uint64_t(height);
  if (pixel_count * 3 > kMaxPixelBytes) return false;
  if (pixel_count > uint64_t{bytes.size()} * kMaxPixelsPerFileByte) return false;

  const int wanted = ignore_alpha ? 3 : 4;
  int got_width = 0;
  int got_height = 0;
  std::unique_ptr<stbi_uc, StbFree> decoded(
      stbi_load_from_memory(data, length, &got_width, &got_height, &channels, wanted));
  if (!decoded || got_width != width || got_height != height) return false;

  out.pixels.resize(static_cast<size_t>(pixel_count) * 3);
  const stbi_uc* from = decoded.get();
  uint8_t* to = out.pixels.data();
  for (uint64_t i = 0; i < pixel_count; ++i, from += wanted, to += 3) {
    if (ignore_alpha) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
    } else {
      // Over opaque black: each channel scaled by its opacity.
      const unsigned alpha = from[3];
      to[0] = static_cast<uint8_t>((from[2] * alpha + 127) / 255);
      to[1] = static_cast<uint8_t>((from[1] * alpha + 127) / 255);
      to[2] = static_cast<uint8_t>((from[0] * alpha + 127) / 255);
    }
  }
  out.width = width;
  out.height = height;
  return true;
}

}  // namespace lansuo
