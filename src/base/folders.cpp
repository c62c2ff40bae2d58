/*
 * System-independent folder logic built on ListFolderEntries and the file helpers. It filters
 * listings by kind, joins the data-root sub-paths, names and recognises import folders, and picks
 * the per-user data root. RemoveStaleTemporaryFilesUnder walks the data root, the recordings, and
 * each macro and its pictures. It then hands the resolved macros folder to
 * RemoveStaleImportFolders.
 */
#include "base/folders.h"

#include "base/files.h"
#include "base/folder_entries.h"

namespace lansuo {
namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  // The size test comes first, so compare is never given an offset past the end.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::vector<std::string> ListScriptFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (FolderEntry& e : ListFolderEntries(folder)) {
    // Kinds come from ListFolderEntries with links followed, so a link to a regular file counts
    // too. The sorted order is kept.
    if (e.kind == EntryKind::kFile && EndsWith(e.name, kScriptExtension)) {
      names.push_back(std::move(e.name));
    }
  }
  return names;
}

std::vector<std::string> ListSubfolders(const std::string& folder) {
  std::vector<std::string> names;
  for (FolderEntry& e : ListFolderEntries(folder)) {
    if (e.kind == EntryKind::kFolder) names.push_back(std::move(e.name));
  }
  return names;
}

void RemoveStaleTemporaryFilesUnder(const std::string& data_root) {
  RemoveStaleTemporaryFiles(data_root);  // the settings file's
  RemoveStaleTemporaryFiles(RecordingsFolder(data_root));
  const std::string macros = MacrosFolder(data_root);
  for (const std::string& name : ListSubfolders(macros)) {
    // Each macro's folder and its picture folder are cleaned separately; RemoveStaleTemporaryFiles
    // does not descend into sub-folders.
    RemoveStaleTemporaryFiles(MacroFolder(data_root, name));
    RemoveStaleTemporaryFiles(MacroFolder(data_root, name) + "/" + kPictureFolderName);
  }
  // The resolved path is used because the import folders are made beside the real macros folder,
  // not beside a link to it.
  RemoveStaleImportFolders(ResolvedPath(macros));
}

namespace {

constexpr std::string_view kImportInfix = ".import-";
constexpr size_t kImportSuffixLength = 13;  // a UniqueName

}  // namespace

std::string ImportFolderPath(const std::string& macros_folder, const std::string& unique_name) {
  return macros_folder + std::string(kImportInfix) + unique_name;
}

bool IsImportFolderName(std::string_view macros_name, std::string_view name) {
  // For example, with macros_name "M", the only names accepted are "M.import-" followed by exactly
  // 13 characters: 1 + 8 + 13 = 22 in all.
  const size_t prefix = macros_name.size() + kImportInfix.size();
  if (macros_name.empty() || name.size() != prefix + kImportSuffixLength ||
      name.substr(0, macros_name.size()) != macros_name ||
      name.substr(macros_name.size(), kImportInfix.size()) != kImportInfix) {
    return false;
  }
  for (char c : name.substr(prefix)) {
    // Only digits and upper-case A–F are accepted; lower-case hexadecimal is rejected.
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

bool IsInstalledProgram(const std::string& program_folder) {
  return IsFile(program_folder + "/" + kInstalledMarker);
}

std::string UserDataRoot(const char* xdg_data_home, const char* home) {
  auto absolute = [](const char* path) { return path && path[0] == '/'; };
  // The folder without its trailing "/"s ("/" itself becomes "").
  auto folder = [](std::string path) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
  };
  // XDG_DATA_HOME wins whenever it is absolute, even if HOME is set too.
  if (absolute(xdg_data_home)) return folder(xdg_data_home) + "/lansuo/soft_data";
  if (absolute(home)) return folder(home) + "/.local/share/lansuo/soft_data";
  return "";
}

std::string RecordingsFolder(const std::string& data_root) {
  return data_root + "/" + kRecordingsFolderName;
}

std::string MacrosFolder(const std::string& data_root) {
  return data_root + "/" + kMacrosFolderName;
}

std::string MacroFolder(const std::string& data_root, const std::string& macro_name) {
  return MacrosFolder(data_root) + "/" + macro_name;
}

}  // namespace lansuo
