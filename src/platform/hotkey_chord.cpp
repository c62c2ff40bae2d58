/*
 * Converts hotkey chords between their typed names and HotkeyChord, and keeps the chosen chord in
 * the data folder's settings. ParseHotkey peels modifier prefixes off the text and hands the rest
 * to KeyOf. HotkeyName writes the prefixes in a fixed order, then NameOfKey, so the name of a
 * chord that ParseHotkey gave parses back to the same chord. RememberedHotkey and RememberHotkey
 * go through ReadSettings, and the default chord stands in when the file or the stored name cannot
 * be used.
 */
#include "platform/hotkey_chord.h"

#include "base/settings.h"


namespace lansuo {
namespace {

struct NamedKey {
  const char* name;
  uint8_t vk;
};

// The keys a hotkey can be, besides F1..F24, A..Z and 0..9.
constexpr NamedKey kNamedKeys[] = {
    {"Pause", kVkPause},    {"ScrollLock", kVkScrollLock}, {"Insert", kVkInsert},
    {"Delete", kVkDelete},  {"Home", kVkHome},             {"End", kVkEnd},
    {"PageUp", kVkPageUp},  {"PageDown", kVkPageDown},     {"Up", kVkUp},
    {"Down", kVkDown},      {"Left", kVkLeft},             {"Right", kVkRight},
    {"Space", kVkSpace},    {"Tab", kVkTab},               {"Esc", kVkEscape},
    {"Enter", kVkEnter},    {"Backspace", kVkBackspace},   {"NumLock", kVkNumLock},
};

// The number of codes from F1 to F24, used as the highest F number KeyOf accepts.
constexpr int kFunctionKeys = kVkF24 - kVkF1 + 1;

// ASCII-only lowering that does not depend on the locale, so names compare the same everywhere.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// The name must be non-empty, since the F check reads name[0] and name[1]; ParseHotkey ensures
// this. A single character is a letter or a digit, so "F" alone is the letter F. E.g. "f12" gives
// kVkF1 + 11, while "F0" and "F25" give nothing.
std::optional<uint8_t> KeyOf(std::string_view name) {
  if (name.size() == 1) {
    const char c = Lower(name[0]);
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(kVkA + (c - 'a'));
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(kVk0 + (c - '0'));
    return std::nullopt;
  }
  // Only "F" followed by one or two digits, the first not 0, comes here. "F01", "Fx" and "F100" go
  // on to the table lookup and match nothing there.
  if ((name[0] == 'F' || name[0] == 'f') && name.size() <= 3 && name[1] >= '1' &&
      name[1] <= '9') {
    int number = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      number = number * 10 + (c - '0');
    }
    if (number >= 1 && number <= kFunctionKeys) return static_cast<uint8_t>(kVkF1 + number - 1);
    return std::nullopt;
  }
  for (const NamedKey& key : kNamedKeys) {
    if (SameWord(name, key.name)) return key.vk;
  }
  return std::nullopt;
}

// The reverse of KeyOf. A code outside every range and the table comes out as "VK" and its number,
// e.g. 7 gives "VK7", which ParseHotkey does not accept.
std::string NameOfKey(uint8_t vk) {
  if (vk >= kVkA && vk <= kVkZ) return std::string(1, static_cast<char>('A' + (vk - kVkA)));
  if (vk >= kVk0 && vk <= kVk9) return std::string(1, static_cast<char>('0' + (vk - kVk0)));
  if (vk >= kVkF1 && vk < kVkF1 + kFunctionKeys) {
    std::string name = "F";
    name += std::to_string(vk - kVkF1 + 1);
    return name;
  }
  for (const NamedKey& key : kNamedKeys) {
    if (key.vk == vk) return key.name;
  }
  std::string name = "VK";
  name += std::to_string(vk);
  return name;
}

}  // namespace

const char* const kHotkeyNamesAccepted =
    "a hotkey is F1..F24, A..Z, 0..9, Pause, ScrollLock, NumLock, Insert, Delete, Home, End, "
    "PageUp, PageDown, Up, Down, Left, Right, Space, Tab, Esc, Enter or Backspace, optionally "
    "after Ctrl+, Alt+ and Shift+ (for example F9, Pause, Ctrl+Shift+F8)";

// Each part before a '+' must be a modifier not seen yet. E.g. "ctrl+Shift+f9" gives Ctrl and
// Shift with F9, while "Ctrl+Ctrl+F9", "+F9" (an empty modifier) and "Ctrl+" (an empty key) give
// nothing.
std::optional<HotkeyChord> ParseHotkey(std::string_view text) {
  HotkeyChord chord;
  for (;;) {
    const size_t plus = text.find('+');
    if (plus == std::string_view::npos) break;
    const std::string_view modifier = text.substr(0, plus);
    bool* held = SameWord(modifier, "Ctrl")    ? &chord.ctrl
                 : SameWord(modifier, "Alt")   ? &chord.alt
                 : SameWord(modifier, "Shift") ? &chord.shift
                                               : nullptr;
    if (held == nullptr || *held) return std::nullopt;
    *held = true;
    text.remove_prefix(plus + 1);
  }
  if (text.empty()) return std::nullopt;
  const std::optional<uint8_t> vk = KeyOf(text);
  if (!vk) return std::nullopt;
  chord.vk = *vk;
  return chord;
}

std::string HotkeyName(const HotkeyChord& chord) {
  std::string name;
  if (chord.ctrl) name += "Ctrl+";
  if (chord.alt) name += "Alt+";
  if (chord.shift) name += "Shift+";
  return name + NameOfKey(chord.vk);
}

// The code passes through GenericModifier before the comparison, so the chord's flags decide; any
// key other than Shift, Ctrl and Alt gives false.
bool IsChordModifier(const HotkeyChord& chord, int vk) {
  switch (GenericModifier(static_cast<uint32_t>(vk))) {
    case kVkShift: return chord.shift;
    case kVkCtrl: return chord.ctrl;
    case kVkAlt: return chord.alt;
    default: return false;
  }
}

// A problem reading the settings outweighs any stored hotkey, and the default comes back with that
// problem in the warning. A missing entry gives the default with no warning. `warning` may be
// null.
HotkeyChord RememberedHotkey(const std::string& data_root, std::string* warning) {
  const SettingsRead read = ReadSettings(data_root);
  if (!read.problem.empty()) {
    if (warning) *warning = read.problem + "; the hotkey is " + HotkeyName(kDefaultHotkey);
    return kDefaultHotkey;
  }
  const auto value = read.values.find(kHotkeySetting);
  if (value == read.values.end()) return kDefaultHotkey;
  const std::optional<HotkeyChord> chord = ParseHotkey(value->second);
  if (!chord) {
    if (warning) {
      // Shown cut short and without control characters: the file may hold anything.
      std::string shown;
      for (char c : value->second.substr(0, 40)) shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
      *warning = SettingsPath(data_root) + ": " + kHotkeySetting + "=" + shown +
                 " is no key; the hotkey is " + HotkeyName(kDefaultHotkey);
    }
    return kDefaultHotkey;
  }
  return *chord;
}

IoResult RememberHotkey(const std::string& data_root, const HotkeyChord& chord) {
  // The file is read again so that its other settings are written back along with the hotkey,
  // which is stored by its name.
  Settings settings = ReadSettings(data_root).values;
  settings[kHotkeySetting] = HotkeyName(chord);
  return WriteSettings(data_root, settings);
}

}  // namespace lansuo
