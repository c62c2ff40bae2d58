/*
 * Checks PixelFromAbsolute against an inverse built here. Every pixel of many screen sizes must
 * survive the trip through the 0..65535 absolute range. Values outside that range and sizes of one
 * or less must give the listed pixels.
 */
#include "platform/x11/pointer_math.h"

#include <gtest/gtest.h>

#include <limits>

namespace lansuo::x11 {
namespace {

// The absolute coordinate a pixel is sent as.
int32_t AbsoluteFromPixel(int pixel, int size) {
  // Rounds the division up: at size 3, pixel 1 gives (65535 + 1) / 2 = 32768. The int64 keeps
  // pixel * 65535 from overflowing int32 at sizes up to 65536.
  return static_cast<int32_t>((int64_t{pixel} * 65535 + (size - 2)) / (size - 1));
}

TEST(PointerMath, EveryPixelComesBackAsItself) {
  for (int size : {2, 3, 7, 768, 1080, 1366, 1920, 2560, 7680, 65535, 65536}) {
    for (int pixel = 0; pixel < size; ++pixel) {
      ASSERT_EQ(PixelFromAbsolute(AbsoluteFromPixel(pixel, size), size), pixel)
          << "size " << size;
    }
  }
}

TEST(PointerMath, OutsideTheRangeAndDegenerateSizes) {
  const struct {
    int32_t absolute;
    int size;
    int pixel;
  } cases[] = {
      {65535, 1, 0},       {12345, 0, 0},        {-5, -3, 0},
      {-1, 1920, -1},      {-65535, 1920, -1919}, {-65536, 1920, -1920},
      {65536, 1920, 1919}, {131070, 1920, 3838},
      {std::numeric_limits<int32_t>::max(), 1 << 16, 1 << 24},
      {std::numeric_limits<int32_t>::min(), 1 << 16, -(1 << 24)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PixelFromAbsolute(c.absolute, c.size), c.pixel) << c.absolute << " " << c.size;
  }
}

}  // namespace
}  // namespace lansuo::x11
