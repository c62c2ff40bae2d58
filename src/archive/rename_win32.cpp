#include <windows.h>

#include "archive/macro_archive.h"
#include "base/win32_paths.h"

namespace lansuo {

IoResult RenameFolderNoReplace(const std::string& from, const std::string& to) {
  std::wstring wide_from, wide_to;
  if (!win32::WidePath(from, wide_from) || !win32::WidePath(to, wide_to)) {
    return win32::BadPathError();
  }
  // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists.
  if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), 0)) return {};
  return win32::LastError();
}

IoResult RenameFileNoReplace(const std::string& from, const std::string& to) {
  return RenameFolderNoReplace(from, to);  // MoveFileExW moves either
}

}  // namespace lansuo
