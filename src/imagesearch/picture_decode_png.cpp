// PNG through libpng's simplified reading interface.
#include <png.h>

#include <limits>

#include "imagesearch/picture_decode.h"

namespace lansuo {
namespace {

// Frees libpng's state on every way out.
struct PngImage {
  png_image image{};
  PngImage() {
    image.version = PNG_IMAGE_VERSION;
    image.opaque = nullptr;
  }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};

}  // namespace

bool DecodePng(std::string_view bytes, DecodedPicture& out) {
  PngImage png;
  if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size())) return false;
  const uint64_t width = png.image.width;
  const uint64_t height = png.image.height;
  if (!PictureSizeAllowed(width, height, bytes.size())) return false;
  // 16-bit files that say nothing of their gamma hold sRGB values, as every
  // program that writes them means (libpng would take them as linear).
  png.image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  // Pictures without transparency are read straight into the final layout;
  // the others as BGRA, then laid over black in the same buffer.
  const bool has_alpha = (png.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.image.format = has_alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  const uint64_t channels = has_alpha ? 4 : 3;
  const uint64_t row_bytes = width * channels;
  if (row_bytes > uint64_t{std::numeric_limits<png_int_32>::max()}) return false;
  out.pixels.assign(static_cast<size_t>(row_bytes * height), 0);
  if (!png_image_finish_read(&png.image, nullptr, out.pixels.data(),
                             static_cast<png_int_32>(row_bytes), nullptr)) {
    return false;
  }
  const auto pixel_count = static_cast<size_t>(width * height);
  if (has_alpha) {
    LayBgraOverBlack(out.pixels.data(), pixel_count);
    out.pixels.resize(pixel_count * 3);
  }
  out.width = static_cast<int32_t>(width);
  out.height = static_cast<int32_t>(height);
  return true;
}

}  // namespace lansuo
