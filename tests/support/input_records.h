#pragma once

// Input records built the way scripts build them, for the tests of a
// platform's input sink (any backend).
#include <cmath>
#include <cstdint>

#include "platform/input_record.h"
#include "platform/input_sink.h"

namespace lansuo::testing {

// A move to pixel (x, y) of `screen`: ceil(p * 65535 / (size - 1)).
inline InputRecord AbsoluteMove(int x, int y, ScreenSize screen) {
  InputRecord r{};
  r.type = kInputMouse;
  r.mouse.dx = static_cast<int32_t>(std::ceil(x * 65535.0 / (screen.width - 1)));
  r.mouse.dy = static_cast<int32_t>(std::ceil(y * 65535.0 / (screen.height - 1)));
  r.mouse.flags = kMouseMove | kMouseAbsolute;
  return r;
}

// Buttons or the wheel, where the pointer is.
inline InputRecord MouseInput(uint32_t flags, int32_t wheel = 0) {
  InputRecord r{};
  r.type = kInputMouse;
  r.mouse.flags = flags;
  r.mouse.wheel = wheel;
  return r;
}

inline InputRecord KeyInput(uint16_t vk, uint16_t scan, uint32_t flags) {
  InputRecord r{};
  r.type = kInputKeyboard;
  r.key.vk = vk;
  r.key.scan = scan;
  r.key.flags = flags;
  return r;
}

}  // namespace lansuo::testing
