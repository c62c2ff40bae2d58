#pragma once

#include <X11/Xlib.h>

#include <array>

#include "platform/x11/event_translation.h"

namespace lansuo::x11 {

// The keyboard map the hooks' listener translates key events with, read over
// its control connection and kept up to date: a MappingNotify on that
// connection marks it stale, and it is read again before the next key is
// translated.
class KeymapCache {
 public:
  // Keeps `keymap` (the translation's) up to date; it must outlive the cache.
  explicit KeymapCache(Keymap& keymap) : keymap_(keymap) {}
  KeymapCache(const KeymapCache&) = delete;
  KeymapCache& operator=(const KeymapCache&) = delete;

  // Reads the whole map, and notes the keycodes without symbols now.
  void Start(Display* control);

  // Brings the keymap's entry for `keycode` up to date before its event is
  // translated.
  void Refresh(Display* control, int keycode);

  // Takes the events waiting on the control connection: a MappingNotify
  // marks the map stale.
  void ReadControlEvents(Display* control);

 private:
  void ReadKey(Display* control, size_t code);
  void Load(Display* control);

  Keymap& keymap_;
  std::array<bool, Keymap::kKeycodes> spare_{};  // keycodes without symbols at the start
  bool stale_ = false;
};

}  // namespace lansuo::x11
