#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "imagesearch/bmp.h"

namespace lansuo {

// Decodes a picture file of any format we read into `out`: PNG (libpng),
// JPEG (TurboJPEG), GIF (giflib, the first frame as a browser shows it) and,
// through stb_image, BMP of every depth, TGA, PSD, HDR, PIC and PNM. The
// format is told by the file's signature. Transparent parts are laid over
// opaque black; with `ignore_alpha` an alpha channel is dropped instead, as a
// BMP's fourth byte carries no transparency. Refused before the pixels are
// allocated: sizes whose pixels exceed kMaxPixelBytes, and sizes that the file
// is far too short to hold in any format. On failure `out` is empty; its
// buffer keeps its capacity for the next picture either way.
bool DecodePicture(std::string_view bytes, bool ignore_alpha, DecodedPicture& out);

// The decoders behind DecodePicture, one per library. Each expects `out`
// empty and leaves it empty when it returns false.
bool DecodePng(std::string_view bytes, DecodedPicture& out);
bool DecodeJpeg(std::string_view bytes, DecodedPicture& out);
bool DecodeGif(std::string_view bytes, DecodedPicture& out);
bool DecodeBmpTgaAndOthers(std::string_view bytes, bool ignore_alpha, DecodedPicture& out);

// Whether a picture of this size may be decoded from a file of `file_bytes`
// bytes: at least 1 x 1, pixels within kMaxPixelBytes, and no more pixels than
// any of our formats can pack into that many bytes.
bool PictureSizeAllowed(uint64_t width, uint64_t height, size_t file_bytes);

// Turns `count` pixels of 4 bytes blue, green, red, alpha at the start of
// `pixels` into 3 bytes blue, green, red laid over opaque black, in place.
void LayBgraOverBlack(uint8_t* pixels, size_t count);

}  // namespace lansuo
