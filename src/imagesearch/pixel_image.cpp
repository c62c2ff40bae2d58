#include "imagesearch/pixel_image.h"

namespace lansuo {

// Placeholder until picture decoding lands.
void PixelImage::Release() {
  width_ = height_ = 0;
  pixels_.clear();
}
bool PixelImage::LoadFromBytes(std::string_view) {
  Release();
  return false;
}
int PixelImage::Red(int32_t, int32_t) const { return -1; }
int PixelImage::Green(int32_t, int32_t) const { return -1; }
int PixelImage::Blue(int32_t, int32_t) const { return -1; }
bool PixelImage::IsUniform() const { return false; }

}  // namespace lansuo
