#include "imagesearch/pixel_image.h"

#include <cstring>
#include <utility>

#include "imagesearch/picture_decode.h"

namespace lansuo {
namespace {

// Shorter byte strings are no picture of any format.
constexpr size_t kMinPictureBytes = 20;

}  // namespace

void PixelImage::Release() {
  width_ = height_ = 0;
  PixelBytes().swap(pixels_);
}

bool PixelImage::LoadFromBytes(std::string_view bytes) {
  // Reuse the buffer: the same holder takes one capture after another.
  DecodedPicture decoded;
  decoded.pixels = std::move(pixels_);
  width_ = height_ = 0;
  pixels_.clear();
  const bool ok = bytes.size() >= kMinPictureBytes && DecodePicture(bytes, decoded);
  if (!ok) {
    Release();
    return false;
  }
  width_ = decoded.width;
  height_ = decoded.height;
  pixels_ = std::move(decoded.pixels);
  return true;
}

namespace {

int Channel(const PixelBytes& pixels, int32_t width, int32_t height, int32_t x, int32_t y,
            int channel) {
  if (x < 0 || y < 0 || x >= width || y >= height) return -1;
  return pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3 +
                static_cast<size_t>(channel)];
}

}  // namespace

int PixelImage::Red(int32_t x, int32_t y) const { return Channel(pixels_, width_, height_, x, y, 2); }
int PixelImage::Green(int32_t x, int32_t y) const {
  return Channel(pixels_, width_, height_, x, y, 1);
}
int PixelImage::Blue(int32_t x, int32_t y) const { return Channel(pixels_, width_, height_, x, y, 0); }

bool PixelImage::IsUniform() const {
  // Every pixel equals the first exactly when every byte equals the one 3
  // bytes later.
  if (pixels_.empty()) return false;
  return std::memcmp(pixels_.data(), pixels_.data() + 3, pixels_.size() - 3) == 0;
}

}  // namespace lansuo
