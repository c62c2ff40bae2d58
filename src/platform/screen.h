#pragma once

#include <string>

#include "platform/input_sink.h"

namespace lansuo {

// A rectangle in screen coordinates: pixels with (0, 0) at the primary
// screen's top-left corner; a monitor left of or above the primary one lies
// at negative coordinates.
struct ScreenRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const ScreenRect&) const = default;
};

// A capture of the whole virtual desktop and the rectangle it shows: the
// capture's pixel (cx, cy) is the screen point (cx + rect.left, cy + rect.top).
struct DesktopCapture {
  std::string bmp;
  ScreenRect rect;
};

class Screen {
 public:
  virtual ~Screen() = default;

  // The size of the primary display's current mode; 0, 0 when unknown. Kept
  // between calls and learnt again once the system tells that the display
  // changed, so it is cheap enough to ask before every pointer move.
  virtual ScreenSize GetDisplaySize() = 0;

  // The rectangle (0, 0, width, height) of the screen as the bytes of a 24-bit
  // bottom-up BMP file (54-byte headers, rows padded to 4 bytes).
  virtual std::string CaptureScreen(int32_t width, int32_t height) = 0;

  // The virtual desktop: the rectangle around every monitor, in screen
  // coordinates, as the system last told it. A screen that knows one monitor only
  // has the primary display for it.
  virtual ScreenRect GetVirtualDesktop() {
    const ScreenSize size = GetDisplaySize();
    return {0, 0, size.width, size.height};
  }

  // The whole virtual desktop, captured as CaptureScreen captures, with the
  // rectangle the capture covers (empty bytes when nothing could be taken).
  virtual DesktopCapture CaptureDesktop() {
    const ScreenSize size = GetDisplaySize();
    return {CaptureScreen(size.width, size.height), {0, 0, size.width, size.height}};
  }

  // The rectangle (x, y, width, height) of the desktop, in the coordinates of
  // pointer events, as the same kind of BMP file; what of it lies off the
  // screen stays black. Empty when the screen cannot be read or the size is
  // not positive. For small areas (an anchor around a press) and single
  // windows, so it does not pay for a whole screen.
  virtual std::string CaptureRectangle(int32_t /*x*/, int32_t /*y*/, int32_t /*width*/,
                                       int32_t /*height*/) {
    return {};
  }
};

}  // namespace lansuo
