#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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
// macro and its pictures; and RemoveStaleImportFolders beside the (real)
// macros folder.
void RemoveStaleTemporaryFilesUnder(const std::string& data_root);

// An import unpacks into a temporary folder beside the macros folder, named
// after it: "<macros folder>.import-" and 13 upper-case hexadecimal digits
// (a UniqueName). `macros_folder` is the real folder (ResolvedPath), so that
// the folder is on the macros' own file system.
std::string ImportFolderPath(const std::string& macros_folder, const std::string& unique_name);
// Whether `name` is such a folder's name, for a macros folder named
// `macros_name`.
bool IsImportFolderName(std::string_view macros_name, std::string_view name);

// Removes the import folders beside `macros_folder` that an import killed
// on its way left behind: real folders (no links) of exactly that name, in
// which nothing has changed for `min_age_seconds`, so that an import going
// on now is left alone. Returns how many were removed.
int RemoveStaleImportFolders(const std::string& macros_folder, int64_t min_age_seconds = 600);

// The path with every symbolic link in it resolved (an absolute path), or
// the path as given when it cannot be resolved (or on Windows, where links
// and junctions are left as they are).
std::string ResolvedPath(const std::string& path);

// The folder that holds the running executable (real path, no trailing "/").
std::string ExecutableFolder();

// Where the program keeps its data: the executable's folder + "/soft_data"
// (on Windows always), except for an installed copy on Linux, whose folder
// is not the user's to write: there UserDataRoot of $XDG_DATA_HOME and
// $HOME (or the account's home folder), beside the program when both fail.
std::string DefaultDataRoot();

// Where an install puts its marker file, from the programs' folder: the
// programs in PREFIX/bin, the marker PREFIX/share/lansuo/installed. A copy
// built, or copied by hand, has none and keeps soft_data beside itself.
inline constexpr const char* kInstalledMarker = "../share/lansuo/installed";

// Whether the programs in `program_folder` are an installed copy: the
// marker is a regular file.
bool IsInstalledProgram(const std::string& program_folder);

// The data folder in the user's data directory: `xdg_data_home` +
// "/lansuo/soft_data" when that is an absolute path (a relative one is
// ignored, as the XDG base directory rules say), else `home` +
// "/.local/share/lansuo/soft_data" when that is one; empty otherwise. Null
// counts as unset.
std::string UserDataRoot(const char* xdg_data_home, const char* home);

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
