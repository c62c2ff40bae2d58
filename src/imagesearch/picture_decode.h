#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "imagesearch/bmp.h"
#include "imagesearch/picture_limits.h"

namespace lansuo {

// The formats we read, told by the bytes (never by a file name). Each goes to
// one reader: PNG to libpng, JPEG to TurboJPEG, GIF to giflib, BMP to our own
// reader (bmp.h: the depths and compressions it lists). Any other content,
// TGA, PNM, HDR, PSD and BMP variants that reader does not take among them, is
// kUnsupported and reaches no decoder at all.
enum class PictureFormat { kUnsupported, kBmp, kPng, kJpeg, kGif };

PictureFormat PictureFormatOf(std::string_view bytes);

// What the user is told about bytes of PictureFormat::kUnsupported.
inline constexpr char kUnsupportedPictureFormat[] = "unsupported picture format";

// Decodes a picture file of any format we read into `out`: PNG, JPEG, GIF
// (the first frame as a browser shows it) and BMP. Transparent parts of PNG
// and GIF are laid over opaque black; a BMP's fourth byte carries no
// transparency and is dropped. Refused before the pixels are allocated: sizes
// whose pixels exceed kMaxPixelBytes, and sizes that the file is far too short
// to hold in any format. On failure `out` is empty; its buffer keeps its
// capacity for the next picture either way.
bool DecodePicture(std::string_view bytes, DecodedPicture& out);

// The decoders behind DecodePicture, one per library. Each expects `out`
// empty and leaves it empty when it returns false.
bool DecodePng(std::string_view bytes, DecodedPicture& out);
bool DecodeJpeg(std::string_view bytes, DecodedPicture& out);
bool DecodeGif(std::string_view bytes, DecodedPicture& out);

// Turns `count` pixels of 4 bytes blue, green, red, alpha at the start of
// `pixels` into 3 bytes blue, green, red laid over opaque black, in place.
void LayBgraOverBlack(uint8_t* pixels, size_t count);

}  // namespace lansuo
