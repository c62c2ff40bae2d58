#include "imagesearch/picture_decode.h"

#include "imagesearch/byte_math.h"

namespace lansuo {
namespace {

bool StartsWith(std::string_view bytes, std::string_view signature) {
  return bytes.substr(0, signature.size()) == signature;
}

// A BMP shorter than its smallest full header is damaged rather than of an
// unknown kind: its reader refuses it.
constexpr size_t kShortestBmpHeaders = 54;

}  // namespace

PictureFormat PictureFormatOf(std::string_view bytes) {
  if (StartsWith(bytes, "\x89PNG\r\n\x1a\n")) return PictureFormat::kPng;
  if (StartsWith(bytes, "\xff\xd8")) return PictureFormat::kJpeg;
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return PictureFormat::kGif;
  if (StartsWith(bytes, "BM") && (bytes.size() < kShortestBmpHeaders || IsReadableBmp(bytes))) {
    return PictureFormat::kBmp;
  }
  return PictureFormat::kUnsupported;
}

void LayBgraOverBlack(uint8_t* pixels, size_t count) {
  // Pixel i moves from 4i to 3i: each is read whole before it is written.
  const uint8_t* from = pixels;
  uint8_t* to = pixels;
  for (size_t i = 0; i < count; ++i, from += 4, to += 3) {
    const unsigned blue = from[0], green = from[1], red = from[2], alpha = from[3];
    to[0] = MultiplyBytes(blue, alpha);
    to[1] = MultiplyBytes(green, alpha);
    to[2] = MultiplyBytes(red, alpha);
  }
}

bool DecodePicture(std::string_view bytes, DecodedPicture& out) {
  out.width = out.height = 0;
  out.pixels.clear();
  bool ok = false;
  switch (PictureFormatOf(bytes)) {
    case PictureFormat::kPng: ok = DecodePng(bytes, out); break;
    case PictureFormat::kJpeg: ok = DecodeJpeg(bytes, out); break;
    case PictureFormat::kGif: ok = DecodeGif(bytes, out); break;
    case PictureFormat::kBmp: ok = ReadBmp(bytes, out); break;
    case PictureFormat::kUnsupported: break;
  }
  if (!ok) {
    out.width = out.height = 0;
    out.pixels.clear();
  }
  return ok;
}

}  // namespace lansuo
