#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/io_result.h"
#include "base/virtual_keys.h"

namespace lansuo {

// The key that starts and stops everything: a virtual-key code and the
// modifiers held with it. F8 alone unless the user chose another.
struct HotkeyChord {
  uint8_t vk = kVkF8;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;

  bool operator==(const HotkeyChord&) const = default;
};

inline constexpr HotkeyChord kDefaultHotkey{};

// Reads a key as the user types it: a name of the key table (F1..F24, A..Z,
// 0..9, Pause, ScrollLock, Insert, Delete, Home, End, PageUp, PageDown, ...)
// after any of "Ctrl+", "Alt+" and "Shift+", each at most once, in any
// order; letters in either case. Nothing else is a key.
std::optional<HotkeyChord> ParseHotkey(std::string_view text);

// The chord as ParseHotkey reads it back: "F8", "Ctrl+Alt+F9".
std::string HotkeyName(const HotkeyChord& chord);

// One line for a usage error: which names ParseHotkey takes.
extern const char* const kHotkeyNamesAccepted;

// Whether `vk` is one of the modifier keys the chord holds (either side's,
// or the generic code).
bool IsChordModifier(const HotkeyChord& chord, int vk);

// The chosen hotkey is remembered in the data folder's settings file under
// this name.
inline constexpr const char* kHotkeySetting = "hotkey";

// The hotkey remembered in the data folder, F8 when none is. A settings file
// that cannot be read or a name that is no key gives F8 as well, with one
// line in `*warning` saying why.
HotkeyChord RememberedHotkey(const std::string& data_root, std::string* warning);

// Remembers the chord, keeping the file's other settings (those of a damaged
// file are dropped).
IoResult RememberHotkey(const std::string& data_root, const HotkeyChord& chord);

}  // namespace lansuo
