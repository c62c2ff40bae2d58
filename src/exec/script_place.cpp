/*
 * Finds where a named script's file and base folder are. A recording is a file in the recordings
 * folder, which is also its base folder; a macro is the script file inside its own folder.
 */
#include "exec/script_place.h"

#include <utility>

#include "base/folders.h"
#include "base/names.h"

namespace lansuo {

std::optional<ScriptPlace> NamedScript(const std::string& data_root, ScriptKind kind,
                                       std::string_view name) {
  // Names that fail IsPlainName are refused before any path is built.
  if (!IsPlainName(name)) return std::nullopt;
  if (kind == ScriptKind::kRecording) {
    // The name is joined to the folder as given.
    return RecordingFile(data_root, RecordingsFolder(data_root) + "/" + std::string(name));
  }
  std::string folder = MacroFolder(data_root, std::string(name));
  std::string path = MacroScriptPath(folder);
  return ScriptPlace{std::move(path), std::move(folder), ScriptKind::kMacro};
}

ScriptPlace RecordingFile(const std::string& data_root, std::string path) {
  return {std::move(path), RecordingsFolder(data_root), ScriptKind::kRecording};
}

std::string MacroScriptPath(const std::string& macro_folder) {
  return macro_folder + "/" + kMacroScriptFileName;
}

}  // namespace lansuo
