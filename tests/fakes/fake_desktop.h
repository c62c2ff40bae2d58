#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "imagesearch/bmp.h"
#include "platform/screen.h"
#include "platform/top_windows.h"

namespace lansuo::testing {

// A desktop of pixels the test paints, with top-level windows it places:
// captures of the whole screen or of a rectangle give what is painted there
// at that moment (black off the screen).
class FakeDesktop : public Screen, public TopWindows {
 public:
  FakeDesktop(int32_t width, int32_t height)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 3, 0xf0) {}

  // Plain light grey, as an empty desktop.
  void Clear() { std::fill(pixels_.begin(), pixels_.end(), 0xf0); }

  // A block of a pattern no other seed gives (a "button" with its label).
  void Paint(int32_t left, int32_t top, int32_t width, int32_t height, uint32_t seed) {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const int32_t sx = left + x, sy = top + y;
        if (sx < 0 || sy < 0 || sx >= width_ || sy >= height_) continue;
        uint32_t v = seed * 2654435761u ^ (static_cast<uint32_t>(x) * 73856093u) ^
                     (static_cast<uint32_t>(y) * 19349663u);
        v ^= v >> 13;
        v *= 0x5bd1e995u;
        v ^= v >> 15;
        uint8_t* p = &pixels_[(static_cast<size_t>(sy) * width_ + sx) * 3];
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
      }
    }
  }

  // A block of one colour (a flat button, or a mark on it).
  void Fill(int32_t left, int32_t top, int32_t width, int32_t height, uint8_t blue, uint8_t green,
            uint8_t red) {
    for (int32_t y = std::max(top, 0); y < std::min(top + height, height_); ++y) {
      for (int32_t x = std::max(left, 0); x < std::min(left + width, width_); ++x) {
        uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 3];
        p[0] = blue;
        p[1] = green;
        p[2] = red;
      }
    }
  }

  ScreenSize GetDisplaySize() override { return {width_, height_}; }

  std::string CaptureScreen(int32_t width, int32_t height) override {
    ++screen_captures;
    return Crop(0, 0, width, height);
  }

  std::string CaptureRectangle(int32_t x, int32_t y, int32_t width, int32_t height) override {
    ++rectangle_captures;
    return Crop(x, y, width, height);
  }

  std::optional<TopWindow> At(int32_t x, int32_t y) override {
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      if (x >= it->x && y >= it->y && x < it->x + it->width && y < it->y + it->height) return *it;
    }
    return std::nullopt;
  }

  std::optional<TopWindow> Find(std::string_view class_name, std::string_view title) override {
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      if (it->class_name == class_name && it->title == title) return *it;
    }
    return std::nullopt;
  }

  std::vector<TopWindow> windows;  // bottom first
  // Called before each capture: a test changes the desktop as time passes.
  std::function<void()> before_capture;
  int screen_captures = 0;
  int rectangle_captures = 0;

 private:
  std::string Crop(int32_t left, int32_t top, int32_t width, int32_t height) {
    if (before_capture) before_capture();
    if (width < 1 || height < 1) return {};
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3, 0);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const int32_t sx = left + x, sy = top + y;
        if (sx < 0 || sy < 0 || sx >= width_ || sy >= height_) continue;
        std::copy_n(&pixels_[(static_cast<size_t>(sy) * width_ + sx) * 3], 3,
                    &out[(static_cast<size_t>(y) * width + x) * 3]);
      }
    }
    return EncodeBmp24(width, height, out.data());
  }

  int32_t width_;
  int32_t height_;
  std::vector<uint8_t> pixels_;
};

}  // namespace lansuo::testing
