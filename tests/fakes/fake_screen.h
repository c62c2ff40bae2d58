#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace lansuo::testing {

// A screen of a set size whose every capture gives the same bytes; with a
// `desktop` set (width above 0), a virtual desktop of more monitors around
// the primary one, which desktop captures cover.
class FakeScreen : public Screen {
 public:
  ScreenSize GetDisplaySize() override { return size; }
  std::string CaptureScreen(int32_t width, int32_t height) override {
    captures.push_back({width, height});
    if (!coming.empty()) {
      capture = std::move(coming.front());
      coming.pop_front();
    }
    return capture;
  }
  ScreenRect GetVirtualDesktop() override {
    return desktop.width > 0 ? desktop : Screen::GetVirtualDesktop();
  }
  DesktopCapture CaptureDesktop() override {
    if (desktop.width <= 0) return Screen::CaptureDesktop();
    return {CaptureScreen(desktop.width, desktop.height), desktop};
  }

  ScreenSize size{1920, 1080};
  ScreenRect desktop;
  std::string capture;
  std::deque<std::string> coming;  // the next captures, in order; then `capture` stays
  std::vector<ScreenSize> captures;  // the size asked for, per capture
};

}  // namespace lansuo::testing
