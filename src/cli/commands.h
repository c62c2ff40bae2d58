#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/hotkey_chord.h"

namespace lansuo::cli {

// Exit codes of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// What every command is given besides its own words.
struct Context {
  std::string data_root;  // --data-root, else soft_data beside the program
  std::optional<HotkeyChord> hotkey;  // --hotkey, for this run only
};

// One function per command; `words` are the words after the command name.
int Decode(const std::vector<std::string>& words, const Context& context);
int Encode(const std::vector<std::string>& words, const Context& context);
// Looks for a picture in a screen capture file, or on the desktop's screen.
int Find(const std::vector<std::string>& words, const Context& context);
// Runs a recording file or a macro: on the desktop, or printed (--dry-run).
int Run(const std::vector<std::string>& words, const Context& context);
// Clicks until the hotkey or a count of clicks: on the desktop, or printed.
int Click(const std::vector<std::string>& words, const Context& context);
// Records the desktop's input until the hotkey into a script file.
int Record(const std::vector<std::string>& words, const Context& context);
// Writes a macro into a zip file / reads one into a new macro folder.
int Export(const std::vector<std::string>& words, const Context& context);
int Import(const std::vector<std::string>& words, const Context& context);

}  // namespace lansuo::cli
