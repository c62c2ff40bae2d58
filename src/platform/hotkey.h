#pragma once

#include <functional>

#include "platform/hotkey_chord.h"

namespace lansuo {

// What became of a registration: true when the key is ours; else why not.
struct HotkeyRegistration {
  enum class Refusal {
    kNone,
    kTaken,        // another program holds the chord (or the system keeps it)
    kNoSuchKey,    // the keyboard in use has no such key
    kUnavailable,  // no hotkey can be had here (no desktop, a lost server)
  };
  Refusal refusal = Refusal::kNone;
  explicit operator bool() const { return refusal == Refusal::kNone; }
};

// The one system-wide hotkey: F8 unless the user chose another key, with
// the modifiers of its chord.
class Hotkey {
 public:
  virtual ~Hotkey() = default;

  // Registers `key`; `on_press` is called once per physical press, on a
  // thread of the implementation's choosing (callers queue it to their own).
  // Refused when another program holds the chord or the keyboard lacks the
  // key.
  virtual HotkeyRegistration Register(const HotkeyChord& key, std::function<void()> on_press) = 0;
  virtual void Unregister() = 0;

  // F8 alone.
  HotkeyRegistration Register(std::function<void()> on_press) {
    return Register(kDefaultHotkey, std::move(on_press));
  }

  // While on, the key is taken whatever modifiers are held as well (a run
  // that holds Ctrl must still be stoppable); while off, only the chord
  // itself, so Ctrl+F8 and the like stay free for other programs. Off at
  // first; the setting outlasts Unregister and applies to the next Register.
  virtual void SetAnyModifiers(bool on) = 0;
};

}  // namespace lansuo
