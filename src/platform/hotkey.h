#pragma once

#include <functional>

#include "platform/hotkey_chord.h"

namespace lansuo {

// The one system-wide hotkey: F8 unless the user chose another key, with
// the modifiers of its chord.
class Hotkey {
 public:
  virtual ~Hotkey() = default;

  // Registers `key`; `on_press` is called once per physical press, on a
  // thread of the implementation's choosing (callers queue it to their own).
  // Fails when another program holds the chord.
  virtual bool Register(const HotkeyChord& key, std::function<void()> on_press) = 0;
  virtual void Unregister() = 0;

  // F8 alone.
  bool Register(std::function<void()> on_press) {
    return Register(kDefaultHotkey, std::move(on_press));
  }

  // While on, the key is taken whatever modifiers are held as well (a run
  // that holds Ctrl must still be stoppable); while off, only the chord
  // itself, so Ctrl+F8 and the like stay free for other programs. Off at
  // first; the setting outlasts Unregister and applies to the next Register.
  virtual void SetAnyModifiers(bool on) = 0;
};

}  // namespace lansuo
