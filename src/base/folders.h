#pragma once

#include <string>
#include <vector>

#include "base/io_result.h"

namespace lansuo {

// Creates each missing folder along `path` ("/" separates folders), then the
// path itself. Existing folders and folders that cannot be made are passed
// over. Succeeds when the path is a folder afterwards; otherwise says why
// the last folder could not be made.
IoResult CreateFolderPath(const std::string& path);

// The names (without the folder) of the regular files in `folder` whose
// names end in ".l", sorted by name. A missing folder gives none.
std::vector<std::string> ListScriptFiles(const std::string& folder);

// The names of the sub-folders of `folder` ("." and ".." left out), sorted.
std::vector<std::string> ListSubfolders(const std::string& folder);

// Deletes the folder with everything in it, read-only files included. A
// symbolic link inside is removed as a link: nothing outside the folder is
// ever touched. Succeeds when the folder itself is gone. An empty path or a
// path that is itself a link deletes nothing.
IoResult DeleteFolderTree(const std::string& path);

// Deletes one file.
IoResult RemoveFile(const std::string& path);

// RemoveStaleTemporaryFiles (base/files.h) in every folder of the data root
// that holds files we write: the root (the settings), the recordings, each
// macro and its pictures.
void RemoveStaleTemporaryFilesUnder(const std::string& data_root);

// The folder that holds the running executable (real path, no trailing "/").
std::string ExecutableFolder();

// Where the program keeps its data: the executable's folder + "/soft_data".
std::string DefaultDataRoot();

// The folders under the data root. Only the root is stored; these are joined
// where they are used.
std::string RecordingsFolder(const std::string& data_root);
std::string MacrosFolder(const std::string& data_root);
std::string MacroFolder(const std::string& data_root, const std::string& macro_name);

// The file names inside the data folders.
inline constexpr const char* kRecordingsFolderName = "录制脚本";
inline constexpr const char* kMacrosFolderName = "岚梭脚本";
inline constexpr const char* kMacroScriptFileName = "岚梭脚本.l";
inline constexpr const char* kPictureFolderName = "Pic";
inline constexpr const char* kScriptExtension = ".l";

}  // namespace lansuo
