#pragma once

#include <cstdint>
#include <functional>

namespace lansuo {

// One raw mouse event of the desktop, in the terms of the Windows low-level
// mouse hook: the message number and the MSLLHOOKSTRUCT fields.
struct RawMouseEvent {
  uint32_t message = 0;     // 512 move, 513..521 buttons, 522 wheel, 523/524 X buttons, ...
  int32_t x = 0;            // the event's screen point
  int32_t y = 0;
  uint32_t mouse_data = 0;  // wheel delta or X button in the high word
  uint32_t flags = 0;
  uint32_t time = 0;
  uint64_t window = 0;      // the window under the point; 0 when not looked up
};

// One raw keyboard event, in the terms of KBDLLHOOKSTRUCT.
struct RawKeyEvent {
  uint32_t vk_code = 0;
  uint32_t scan_code = 0;
  uint32_t flags = 0;       // 0 down, 128 up, plus 1 for extended keys
  uint32_t time = 0;
};

// The global hooks: every mouse and keyboard event of the desktop, observed
// and never swallowed. Handlers run on the hooks' own thread, one event at a
// time, and must return quickly.
class InputHooks {
 public:
  virtual ~InputHooks() = default;

  using MouseCallback = std::function<void(const RawMouseEvent&)>;
  using KeyCallback = std::function<void(const RawKeyEvent&)>;

  // Installing returns once no later event can be missed; false on failure.
  virtual bool InstallMouse(MouseCallback callback) = 0;
  virtual bool InstallKeyboard(KeyCallback callback) = 0;

  // Removing returns once no handler runs any more; false on failure.
  virtual bool RemoveMouse() = 0;
  virtual bool RemoveKeyboard() = 0;
};

}  // namespace lansuo
