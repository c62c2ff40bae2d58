#pragma once

#include <string>

#include "platform/input_sink.h"

namespace lansuo {

class Screen {
 public:
  virtual ~Screen() = default;

  // The size of the primary display's current mode; 0, 0 when unknown. The
  // one screen-size query: captures are taken at it and absolute pointer
  // moves are scaled to it, read at every call.
  virtual ScreenSize GetDisplaySize() = 0;

  // The rectangle (0, 0, width, height) of the screen as the bytes of a 24-bit
  // bottom-up BMP file (54-byte headers, rows padded to 4 bytes).
  virtual std::string CaptureScreen(int32_t width, int32_t height) = 0;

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
