#pragma once

#include <cstdint>

namespace lansuo::x11 {

// The pixel that an absolute coordinate (0..65535 across the screen) names:
// the exact inverse of the mapping that builds it, ceil(p * 65535 / (size - 1)),
// so every pixel p from 0 to size - 1 comes back as itself. Coordinates
// outside the range give pixels outside the screen, left to the server.
inline int PixelFromAbsolute(int32_t absolute, int size) {
  if (size <= 1) return 0;
  int64_t scaled = static_cast<int64_t>(absolute) * (size - 1);
  int64_t pixel = scaled / 65535;
  if (scaled % 65535 != 0 && scaled < 0) --pixel;  // floor, also below zero
  constexpr int64_t kFar = int64_t{1} << 24;              // far off any screen, still an int
  return static_cast<int>(pixel < -kFar ? -kFar : pixel > kFar ? kFar : pixel);
}

}  // namespace lansuo::x11
