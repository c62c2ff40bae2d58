#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/screen.h"

namespace lansuo {

// The screen of a dry run: every capture gives the same picture bytes (none
// for a run without a screen picture, whatever size is asked for); the
// display has the given size.
class PictureScreen : public Screen {
 public:
  PictureScreen(std::string capture, ScreenSize size)
      : capture_(std::move(capture)), size_(size) {}
  ScreenSize GetDisplaySize() override { return size_; }
  std::string CaptureScreen(int32_t, int32_t) override { return capture_; }

 private:
  std::string capture_;
  ScreenSize size_;
};

}  // namespace lansuo
