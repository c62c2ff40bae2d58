#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lansuo {

// The width and the height of a picture, 0 when it does not decode. When the
// bytes, read as a path, name an existing file that is not a folder, the
// picture is read from that file; otherwise the bytes are the picture.
int32_t PictureWidth(std::string_view picture);
int32_t PictureHeight(std::string_view picture);

// The picture, decoded as LoadFromBytes decodes it, as a 24-bit BMP file
// (rows bottom first, padded to 4 bytes). Empty for 4 bytes or fewer and for
// anything that does not decode.
std::string PictureToBmp(std::string_view picture);

}  // namespace lansuo
