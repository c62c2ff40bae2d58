#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lansuo {

// A top-level window of the desktop: what names it (its class and title, as
// the window manager or the system knows them, UTF-8) and where it is now
// (screen coordinates of its outer rectangle).
struct TopWindow {
  std::string class_name;
  std::string title;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The desktop's top-level windows, for anchored replay: which window is under
// a point, and where a window of a given identity is now.
class TopWindows {
 public:
  virtual ~TopWindows() = default;

  // The top-level window under the screen point; none over the bare desktop
  // or when the system cannot say.
  virtual std::optional<TopWindow> At(int32_t x, int32_t y) = 0;

  // A visible top-level window of this class and title, the topmost when
  // there are several; none when there is no such window.
  virtual std::optional<TopWindow> Find(std::string_view class_name, std::string_view title) = 0;
};

}  // namespace lansuo
