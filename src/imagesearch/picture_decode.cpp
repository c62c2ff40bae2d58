#include "imagesearch/picture_decode.h"

#include <cstring>

#include "imagesearch/picture_limits.h"

namespace lansuo {
namespace {

// No format we read packs more pixels into one byte of file than this (a
// one-bit PNG of one colour comes to about 8,300 at deflate's best); a header
// promising more is lying about what follows it.
constexpr uint64_t kMaxPixelsPerFileByte = 16384;

bool StartsWith(std::string_view bytes, std::string_view signature) {
  return bytes.substr(0, signature.size()) == signature;
}

}  // namespace

bool PictureSizeAllowed(uint64_t width, uint64_t height, size_t file_bytes) {
  if (width < 1 || height < 1 || width > kMaxPixelBytes || height > kMaxPixelBytes) return false;
  const uint64_t pixel_count = width * height;
  return pixel_count * 3 <= kMaxPixelBytes && pixel_count <= uint64_t{file_bytes} * kMaxPixelsPerFileByte;
}

void LayBgraOverBlack(uint8_t* pixels, size_t count) {
  // Pixel i moves from 4i to 3i: each is read whole before it is written.
  const uint8_t* from = pixels;
  uint8_t* to = pixels;
  for (size_t i = 0; i < count; ++i, from += 4, to += 3) {
    const unsigned blue = from[0], green = from[1], red = from[2], alpha = from[3];
    to[0] = static_cast<uint8_t>((blue * alpha + 127) / 255);
    to[1] = static_cast<uint8_t>((green * alpha + 127) / 255);
    to[2] = static_cast<uint8_t>((red * alpha + 127) / 255);
  }
}

bool DecodePicture(std::string_view bytes, bool ignore_alpha, DecodedPicture& out) {
  out.width = out.height = 0;
  out.pixels.clear();
  bool ok = false;
  if (StartsWith(bytes, "\x89PNG\r\n\x1a\n")) {
    ok = DecodePng(bytes, out);
  } else if (StartsWith(bytes, "\xff\xd8")) {
    ok = DecodeJpeg(bytes, out);
  } else if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) {
    ok = DecodeGif(bytes, out);
  } else {
    ok = DecodeBmpTgaAndOthers(bytes, ignore_alpha, out);
  }
  if (!ok) {
    out.width = out.height = 0;
    out.pixels.clear();
  }
  return ok;
}

}  // namespace lansuo
