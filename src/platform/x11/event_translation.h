#pragma once

#include <X11/Xproto.h>

#include <array>
#include <variant>

#include "platform/input_hooks.h"

namespace lansuo::x11 {

// The translation of the device events the RECORD extension delivers into
// the raw events of the Windows low-level hooks. Pure: the listener reads the
// server and keeps the context up to date; nothing here talks to it.

// The first two symbols of each keycode (keysyms, 0 for none). The second
// level matters for the keypad, whose digits live there.
struct Keymap {
  static constexpr size_t kKeycodes = 256;
  std::array<unsigned long, kKeycodes> first_level{};
  std::array<unsigned long, kKeycodes> second_level{};
};

// What the translation knows of the desktop besides the event.
struct TranslationContext {
  Keymap keymap;
  int origin_x = 0;  // the primary screen's top-left corner on the root window
  int origin_y = 0;
  bool num_lock_on = false;  // followed through the Num Lock presses translated
};

// Nothing (an event the hooks do not report), one mouse event or one key event.
using HookEvent = std::variant<std::monostate, RawMouseEvent, RawKeyEvent>;

// One recorded core event (KeyPress to MotionNotify; the sent-event bit of
// its type is ignored):
// - motion: a move; buttons 1 to 3: left, middle, right down and up; 4 and 5
//   the wheel forward and backward, 6 and 7 the horizontal wheel left and
//   right, one notch per press (their releases give nothing); 8 and 9 the
//   first and the second X button. Points are relative to the origin.
// - keys: the keycode's first-level symbol, or its second-level one when Num
//   Lock is on and that is a keypad symbol, as a virtual key with its US scan
//   code; keys of no virtual key give nothing. A press of a key whose first
//   symbol is Num Lock toggles `num_lock_on` (after its own translation).
HookEvent TranslateRecordedEvent(const xEvent& event, TranslationContext& context);

}  // namespace lansuo::x11
