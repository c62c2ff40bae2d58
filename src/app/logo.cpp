#include "app/logo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imagesearch/bmp.h"

namespace lansuo::app {

namespace {

constexpr int kWidth = 370;
constexpr int kHeight = 195;
// The square that holds the pointer and its rings: from this column, as
// high as the logo.
constexpr int kSquareLeft = 75;

// The logo's pixels: rows of blue, green, red bytes, the top row first.
std::vector<uint8_t> LogoPixels() {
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
  return pixels;
}

}  // namespace

std::string LogoBmp() { return EncodeBmp24(kWidth, kHeight, LogoPixels().data()); }

std::vector<uint8_t> LogoSquare(int size) {
  if (size < 1) return {};
  const std::vector<uint8_t> logo = LogoPixels();
  constexpr int kSide = std::min(kHeight, kWidth - kSquareLeft);
  std::vector<uint8_t> square(static_cast<size_t>(size) * static_cast<size_t>(size) * 3);
  // Each pixel the mean of the logo's pixels it covers, by area.
  const double step = static_cast<double>(kSide) / size;
  uint8_t* out = square.data();
  for (int ty = 0; ty < size; ++ty) {
    for (int tx = 0; tx < size; ++tx) {
      double sum[3] = {0, 0, 0}, weight = 0;
      const double y0 = ty * step, y1 = y0 + step, x0 = tx * step, x1 = x0 + step;
      for (int sy = static_cast<int>(y0); sy < y1 && sy < kSide; ++sy) {
        const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        for (int sx = static_cast<int>(x0); sx < x1 && sx < kSide; ++sx) {
          const double w = wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
          const uint8_t* p =
              &logo[(static_cast<size_t>(sy) * kWidth + kSquareLeft + static_cast<size_t>(sx)) * 3];
          for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
          weight += w;
        }
      }
      for (double channel : sum) *out++ = static_cast<uint8_t>(channel / weight + 0.5);
    }
  }
  return square;
}

}  // namespace lansuo::app
