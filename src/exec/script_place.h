#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lansuo {

// How a wait line (LineCode::kWait) reads. In a recording (and in every
// recording that a replay line replays) it waits its first field in
// milliseconds. In a macro, whose editor writes the two fields wait and
// random in seconds, it waits `wait` seconds plus a random whole number of
// seconds from 0 to `random`.
enum class ScriptKind { kRecording, kMacro };

// Where a script is and how it runs: its file, the folder whose "Pic" folder
// holds the pictures of its find-picture lines, and its kind.
struct ScriptPlace {
  std::string path;
  std::string base_folder;
  ScriptKind kind;
};

// The script named `name` in the data folder `data_root`: for a recording,
// the file `name` (with its ".l") in the recordings folder; for a macro, the
// script of the macro folder `name`, which is also its base folder. nullopt
// when the name is not a plain name.
std::optional<ScriptPlace> NamedScript(const std::string& data_root, ScriptKind kind,
                                       std::string_view name);

// A recording file anywhere, run as the recordings of `data_root` are.
ScriptPlace RecordingFile(const std::string& data_root, std::string path);

// The script file of the macro folder `macro_folder`.
std::string MacroScriptPath(const std::string& macro_folder);

}  // namespace lansuo
