#pragma once

#include <string>
#include <vector>

#include "platform/screen.h"

namespace lansuo::testing {

// A screen of a set size whose every capture gives the same bytes.
class FakeScreen : public Screen {
 public:
  ScreenSize GetDisplaySize() override { return size; }
  std::string CaptureScreen(int32_t width, int32_t height) override {
    captures.push_back({width, height});
    return capture;
  }

  ScreenSize size{1920, 1080};
  std::string capture;
  std::vector<ScreenSize> captures;  // the size asked for, per capture
};

}  // namespace lansuo::testing
