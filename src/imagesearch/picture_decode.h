#pragma once

#include <string_view>

#include "imagesearch/bmp.h"

namespace lansuo {

// Decodes any picture the decoder library knows (PNG, JPEG, GIF, TGA, BMP of
// every depth, PSD, HDR, PIC, PNM) into `out`. Transparent parts are laid over
// opaque black; with `ignore_alpha` an alpha channel is dropped instead, as a
// BMP's fourth byte carries no transparency. Refused before decoding: sizes
// whose pixels exceed kMaxPixelBytes, and sizes that the file is far too short
// to hold in any format.
bool DecodeWithStb(std::string_view bytes, bool ignore_alpha, DecodedPicture& out);

}  // namespace lansuo
