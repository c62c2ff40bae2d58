/*
 * Gives a picture's width and height, or converts it to a 24-bit BMP. LoadPicture reads the bytes
 * as a file path when they could be one and name a file, reading at most kMaxPictureFileBytes.
 * Otherwise it decodes the bytes themselves. PictureToBmp always decodes its bytes directly.
 */
#include "imagesearch/picture_info.h"

#include "base/files.h"
#include "imagesearch/bmp.h"
#include "imagesearch/pixel_image.h"
#include "imagesearch/picture_limits.h"

namespace lansuo {
namespace {

// Longer byte strings, or ones holding a NUL byte, are never taken as a path.
constexpr size_t kMaxPathBytes = 4096;

PixelImage LoadPicture(std::string_view picture) {
  PixelImage image;
  if (picture.size() < kMaxPathBytes && picture.find('\0') == std::string_view::npos &&
      !picture.empty()) {
    const std::string path(picture);
    if (IsFile(path)) {
      std::string content;
      // If the read fails, the image stays empty, so the size is 0. The path text itself is never
      // decoded.
      if (ReadFileLimited(path, content, kMaxPictureFileBytes)) image.LoadFromBytes(content);
      return image;
    }
  }
  // Reached for empty, too long or NUL-holding strings, and for paths naming no file.
  image.LoadFromBytes(picture);
  return image;
}

}  // namespace

int32_t PictureWidth(std::string_view picture) { return LoadPicture(picture).Width(); }

int32_t PictureHeight(std::string_view picture) { return LoadPicture(picture).Height(); }

std::string PictureToBmp(std::string_view picture) {
  if (picture.size() <= 4) return {};
  PixelImage image;
  if (!image.LoadFromBytes(picture)) return {};
  return EncodeBmp24(image.Width(), image.Height(), image.Pixels());
}

}  // namespace lansuo
