#pragma once

#include <cstdint>

#include "platform/input_record.h"

namespace lansuo {

// A size in pixels; the screen's is asked of Screen::GetDisplaySize.
struct ScreenSize {
  int32_t width = 0;
  int32_t height = 0;
};

// Where synthesized input goes: the whole desktop, at screen level.
class InputSink {
 public:
  virtual ~InputSink() = default;

  // Injects one record; the result is not reported (a rejected record is lost).
  virtual void Send(const InputRecord& record) = 0;

  // The scan code of a virtual key (0..255) on the current keyboard.
  virtual uint16_t ScanCode(uint8_t vk) = 0;
};

}  // namespace lansuo
