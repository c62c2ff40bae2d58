#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace lansuo {

// Message numbers of the Windows low-level mouse hook.
inline constexpr uint32_t kWmMouseMove = 512;
inline constexpr uint32_t kWmLButtonDown = 513;
inline constexpr uint32_t kWmLButtonUp = 514;
inline constexpr uint32_t kWmLButtonDblClk = 515;
inline constexpr uint32_t kWmRButtonDown = 516;
inline constexpr uint32_t kWmRButtonUp = 517;
inline constexpr uint32_t kWmRButtonDblClk = 518;
inline constexpr uint32_t kWmMButtonDown = 519;
inline constexpr uint32_t kWmMButtonUp = 520;
inline constexpr uint32_t kWmMButtonDblClk = 521;
inline constexpr uint32_t kWmMouseWheel = 522;
inline constexpr uint32_t kWmXButtonDown = 523;
inline constexpr uint32_t kWmXButtonUp = 524;
inline constexpr uint32_t kWmMouseHWheel = 526;

// One wheel notch in the wheel delta (WHEEL_DELTA): what the hooks report
// per notch, and what an input record's wheel amount is counted in.
inline constexpr int32_t kWheelDelta = 120;

// The X button named in the high word of mouse_data (XBUTTON1, XBUTTON2).
inline constexpr uint32_t kXButton1 = 1;
inline constexpr uint32_t kXButton2 = 2;

// KBDLLHOOKSTRUCT flags (LLKHF_EXTENDED, LLKHF_UP); not the flags of an
// input record (kKeyExtended, kKeyUp).
inline constexpr uint32_t kHookKeyExtended = 0x01;
inline constexpr uint32_t kHookKeyUp = 0x80;

// One raw mouse event of the desktop, in the terms of the Windows low-level
// mouse hook: the message number and the MSLLHOOKSTRUCT fields.
struct RawMouseEvent {
  uint32_t message = 0;     // one of the kWm numbers above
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
  uint32_t flags = 0;       // kHookKeyUp when going up, plus kHookKeyExtended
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

  // Why the last install failed, in one line for the user; empty when it
  // failed only because the hook was installed already, or the platform
  // gives no reason.
  virtual std::string InstallError() const { return {}; }
};

}  // namespace lansuo
