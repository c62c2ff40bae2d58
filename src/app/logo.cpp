#include "app/logo.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "imagesearch/bmp.h"

namespace lansuo::app {

std::string LogoBmp() {
  constexpr int kWidth = 370;
  constexpr int kHeight = 195;
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
  // A pointer arrow with its tip at (150, 50), clicking: rings around the tip.
  const double tip_x = 150, tip_y = 50;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      double t = static_cast<double>(x + y) / (kWidth + kHeight);
      // Deep blue to teal.
      double r = 20 + 10 * t, g = 60 + 110 * t, b = 140 + 60 * t;
      double dx = x - tip_x, dy = y - tip_y;
      double dist = std::sqrt(dx * dx + dy * dy);
      for (double ring : {28.0, 44.0, 60.0}) {
        if (std::fabs(dist - ring) < 2.0 && (dx < 0 || dy < 0)) {
          double fade = 1.0 - ring / 80.0;
          r += (255 - r) * fade;
          g += (255 - g) * fade;
          b += (255 - b) * fade;
        }
      }
      // The arrow: a wedge between the vertical and the 35-degree line below
      // the tip, 90 pixels long, with a stem.
      bool wedge = dy >= 0 && dy <= 90 && dx >= 0 && dx <= dy * 0.7;
      bool stem = dy > 55 && dy < 120 && std::fabs(dx - (dy - 55) * 0.45 - 22) < 7;
      bool edge = wedge && (dx < 3 || dx > dy * 0.7 - 3 || dy > 87);
      if (wedge || stem) {
        r = g = b = edge ? 30 : 250;
      }
      uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3];
      p[0] = static_cast<uint8_t>(b);
      p[1] = static_cast<uint8_t>(g);
      p[2] = static_cast<uint8_t>(r);
    }
  }
  return EncodeBmp24(kWidth, kHeight, pixels.data());
}

}  // namespace lansuo::app
