#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/io_result.h"
#include "platform/hotkey_chord.h"
#include "record/anchor_taker.h"
#include "record/hook_registry.h"
#include "record/record_buffer.h"

namespace lansuo {

// The mouse handler: a move (or any event without a code of its own) becomes
// a move line (LineCode::kMoveTo) with the point of the event text as its
// fields; left and right button downs and ups and the two wheel directions
// the lines of their codes. Middle and X buttons and double clicks give no
// line, so their time goes into the next delay.
// `event_time` is the server's time of the event, 0 when there is none (see
// RecordBuffer::Append). With `anchors`, each press line (a left or right
// down, a wheel turn) is also handed to it with the event's point.
void RecordMouseEvent(RecordBuffer& buffer, MouseKind kind, MouseAction action,
                      std::string_view event_text, uint32_t event_time = 0,
                      AnchorTaker* anchors = nullptr);

// The keyboard handler: a key-down / key-up line (LineCode::kKeyboardDown /
// kKeyboardUp) with the key's code, except the hotkey's key (F8 unless
// another was chosen). The modifier value is not used.
void RecordKeyEvent(RecordBuffer& buffer, int modifier, int code, int direction,
                    uint32_t event_time = 0, const HotkeyChord& hotkey = kDefaultHotkey);

// For a hotkey with modifiers (Ctrl+Alt+F9), what the recording keeps of the
// key events: the chord's modifiers pressed to stop the recording, and those
// still held from the press that started it, are the hotkey's, not the
// user's, and would otherwise leave the replay holding Ctrl and Alt. So a
// down of a chord modifier waits for the next event: when that is the
// hotkey's key (or another chord modifier's down, which waits too) it is
// dropped, otherwise recorded before it with its own time; and an up of a
// chord modifier whose down the recording does not hold is dropped.
// Thread-safe: the mouse and the keyboard hook may call from two threads.
class ChordKeyFilter {
 public:
  ChordKeyFilter(RecordBuffer& buffer, const HotkeyChord& hotkey,
                 AnchorTaker* anchors = nullptr)
      : buffer_(buffer), hotkey_(hotkey), anchors_(anchors) {}

  void OnKey(int modifier, int code, int direction, uint32_t event_time);
  void OnMouse(MouseKind kind, MouseAction action, std::string_view event_text,
               uint32_t event_time);

 private:
  struct Waiting {
    int code;
    uint32_t time;
  };
  void Flush();

  RecordBuffer& buffer_;
  HotkeyChord hotkey_;
  AnchorTaker* anchors_;
  std::mutex mutex_;
  std::vector<Waiting> waiting_;  // chord modifier downs not yet recorded
  std::set<int> down_;            // chord modifiers whose down was recorded
};

struct RecordingStarted {
  bool mouse = false;     // whether each hook was installed by this start
  bool keyboard = false;
};

// Resets the buffer, then installs the mouse hook and the keyboard hook with
// the two handlers above, in this order, leaving `hotkey` out (through a
// ChordKeyFilter when it has modifiers). With `anchors`, it is started too
// and takes the anchor of each press.
RecordingStarted StartRecording(RecordBuffer& buffer, HookRegistry& hooks,
                                const HotkeyChord& hotkey = kDefaultHotkey,
                                AnchorTaker* anchors = nullptr);

struct RecordingSaved {
  std::string name;   // the new recording's name: UniqueName
  std::string path;   // recordings folder + "/" + name + ".l"
  bool written = false;
  IoResult result;    // why it could not be written
  std::string unsaved;  // the enciphered take when it could not be written,
                        // so that it can still be saved somewhere else
  // The anchors' file beside it (AnchorsPathOf), when the take has anchors;
  // why it could not be written (the recording then replays as recorded).
  IoResult anchors_result;
};

// Removes the mouse hook and the keyboard hook, in this order, then writes
// the enciphered buffer as a new recording file in the recordings folder of
// `data_root` (made first when it is missing). A recording without events is
// an empty file. A take that cannot be written is handed back, not lost.
// With `anchors`, the take's anchors are written beside it (WriteAnchors).
RecordingSaved StopRecording(RecordBuffer& buffer, HookRegistry& hooks,
                             const std::string& data_root, AnchorTaker* anchors = nullptr);

// Writes the anchors of the recording at `recording_path` beside it, or,
// when there are none, removes a file of anchors left there by an earlier
// recording of that path.
IoResult WriteAnchors(const std::string& recording_path, const std::vector<Anchor>& anchors);

}  // namespace lansuo
