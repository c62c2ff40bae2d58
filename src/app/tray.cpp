#include "app/tray.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/logo.h"
#include "imagesearch/bmp.h"

namespace lansuo::app {
namespace {

// The square of the logo that holds the pointer and its rings: from this
// column, as high as the logo.
constexpr int kSquareLeft = 75;

// Blue becomes red; white stays white and black stays dark.
void Redden(uint8_t* bgr) {
  const int level = (bgr[0] + bgr[1] + bgr[2]) / 3;
  const int other = level * level / 255;
  bgr[0] = static_cast<uint8_t>(other);
  bgr[1] = static_cast<uint8_t>(other);
  bgr[2] = static_cast<uint8_t>(std::min(255, 140 + level));
}

}  // namespace

std::string TrayPictureBmp(bool busy) {
  DecodedPicture logo;
  if (!ReadBmp(LogoBmp(), logo)) return {};
  const int side = std::min(logo.height, logo.width - kSquareLeft);
  constexpr int kSize = kTrayPictureSize;
  std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 3);
  // Each pixel the mean of the square's pixels it covers, by area.
  const double step = static_cast<double>(side) / kSize;
  for (int ty = 0; ty < kSize; ++ty) {
    for (int tx = 0; tx < kSize; ++tx) {
      double sum[3] = {0, 0, 0}, weight = 0;
      const double y0 = ty * step, y1 = y0 + step, x0 = tx * step, x1 = x0 + step;
      for (int sy = static_cast<int>(y0); sy < y1 && sy < side; ++sy) {
        const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        for (int sx = static_cast<int>(x0); sx < x1 && sx < side; ++sx) {
          const double w = wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
          const uint8_t* p =
              &logo.pixels[(static_cast<size_t>(sy) * logo.width + kSquareLeft + sx) * 3];
          for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
          weight += w;
        }
      }
      uint8_t* out = &pixels[(static_cast<size_t>(ty) * kSize + tx) * 3];
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(sum[c] / weight + 0.5);
      if (busy) Redden(out);
    }
  }
  return EncodeBmp24(kSize, kSize, pixels.data());
}

}  // namespace lansuo::app
