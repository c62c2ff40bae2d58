#include "imagesearch/picture_info.h"

#include <filesystem>

#include "base/files.h"
#include "imagesearch/bmp.h"
#include "imagesearch/pixel_image.h"
#include "imagesearch/picture_limits.h"

namespace lansuo {
namespace {

// Longer byte strings, or ones holding a NUL byte, are never taken as a path.
constexpr size_t kMaxPathBytes = 4096;
// A picture file longer than this cannot hold a picture within the pixel
// limit in any format we decode; it is not read at all.
constexpr uint64_t kMaxPictureFileBytes = 2 * kMaxPixelBytes;

PixelImage LoadPicture(std::string_view picture) {
  PixelImage image;
  if (picture.size() < kMaxPathBytes && picture.find('\0') == std::string_view::npos &&
      !picture.empty()) {
    const std::string path(picture);
    if (IsFile(path)) {
      std::error_code error;
      const auto size = std::filesystem::file_size(path, error);
      std::string content;
      if (!error && size <= kMaxPictureFileBytes && TryReadWholeFile(path, content)) {
        image.LoadFromBytes(content);
      }
      return image;
    }
  }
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
