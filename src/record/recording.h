#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/io_result.h"
#include "record/hook_registry.h"
#include "record/record_buffer.h"

namespace lansuo {

// The virtual-key code of the hotkey, which a recording never holds.
inline constexpr int kHotkeyVk = 119;

// The mouse handler: a move (or any event without a code of its own) becomes
// a move line (LineCode::kMoveTo) with the point of the event text as its
// fields; left and right button downs and ups and the two wheel directions
// the lines of their codes. Middle and X buttons and double clicks give no
// line, so their time goes into the next delay.
// `event_time` is the server's time of the event, 0 when there is none (see
// RecordBuffer::Append).
void RecordMouseEvent(RecordBuffer& buffer, int kind, int action, std::string_view event_text,
                      uint32_t event_time = 0);

// The keyboard handler: a key-down / key-up line (LineCode::kKeyboardDown /
// kKeyboardUp) with the key's code, except the hotkey F8. The modifier value
// is not used.
void RecordKeyEvent(RecordBuffer& buffer, int modifier, int code, int direction,
                    uint32_t event_time = 0);

struct RecordingStarted {
  bool mouse = false;     // whether each hook was installed by this start
  bool keyboard = false;
};

// Resets the buffer, then installs the mouse hook and the keyboard hook with
// the two handlers above, in this order.
RecordingStarted StartRecording(RecordBuffer& buffer, HookRegistry& hooks);

struct RecordingSaved {
  std::string name;   // the new recording's name: UniqueName
  std::string path;   // recordings folder + "/" + name + ".l"
  bool written = false;
  IoResult result;    // why it could not be written
  std::string unsaved;  // the enciphered take when it could not be written,
                        // so that it can still be saved somewhere else
};

// Removes the mouse hook and the keyboard hook, in this order, then writes
// the enciphered buffer as a new recording file in the recordings folder of
// `data_root` (made first when it is missing). A recording without events is
// an empty file. A take that cannot be written is handed back, not lost.
RecordingSaved StopRecording(RecordBuffer& buffer, HookRegistry& hooks,
                             const std::string& data_root);

}  // namespace lansuo
