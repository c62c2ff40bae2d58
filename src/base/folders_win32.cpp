/*
 * Folder and file operations on Windows. UTF-8 paths are widened through WidePath. ListEntries
 * reads a folder with FindFirstFileExW and FindNextFileW, and listing, deletion and the age checks
 * all build on it. DeleteTree walks a folder depth first, clearing read-only marks and removing
 * links as themselves. Apart from its own recursion, it is called by DeleteFolderTree and
 * RemoveStaleImportFolders. Results travel as IoResult, with GetLastError codes wrapped by
 * LastError or PathError.
 */
#include "base/folders.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "base/files.h"
#include "base/folder_entries.h"
#include "base/win32_paths.h"

namespace lansuo {
namespace {

using win32::LastError;
using win32::WidePath;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

DWORD Attributes(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()); }

// INVALID_FILE_ATTRIBUTES (a missing or unreachable path) counts as no folder.
bool IsFolderW(const std::wstring& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// What ListEntries keeps of each find result: the bare name, the attribute bits tested below, and
// the last write time that NewestChange compares.
struct Entry {
  std::wstring name;
  DWORD attributes;
  FILETIME written;
};

// The entries of a folder ("." and ".." left out), unsorted.
std::vector<Entry> ListEntries(const std::wstring& folder) {
  std::vector<Entry> entries;
  WIN32_FIND_DATAW data{};
  // FindExInfoBasic leaves out the short 8.3 names, which nothing here reads. A folder that cannot
  // be opened, whether missing or refused, gives an empty list, the same as an empty folder.
  HANDLE find = ::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    std::wstring name = data.cFileName;
    // In a do-while, continue jumps to the FindNextFileW condition, so passing over "." and ".."
    // still advances the search.
    if (name == L"." || name == L"..") continue;
    entries.push_back({std::move(name), data.dwFileAttributes, data.ftLastWriteTime});
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return entries;
}

// Removes the folder and all it holds, depth first; `attributes` are the folder's own, already
// read by the caller. Failures on children are not reported one by one: anything left behind makes
// the final RemoveDirectoryW fail, and that error is the result.
IoResult DeleteTree(const std::wstring& path, DWORD attributes) {
  // A read-only folder cannot be removed: clear the mark first.
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    ::SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
  }
  for (const Entry& e : ListEntries(path)) {
    const std::wstring child = path + L"\\" + e.name;
    if (e.attributes & FILE_ATTRIBUTE_READONLY) {
      ::SetFileAttributesW(child.c_str(), e.attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    }
    if (e.attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // A link or junction goes as itself; what it points to is never entered.
      if (e.attributes & FILE_ATTRIBUTE_DIRECTORY) {
        ::RemoveDirectoryW(child.c_str());
      } else {
        ::DeleteFileW(child.c_str());
      }
    } else if (e.attributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The child's result is dropped; a subfolder that stays makes this folder's own removal fail
      // below.
      DeleteTree(child, e.attributes);
    } else {
      ::DeleteFileW(child.c_str());
    }
  }
  if (!::RemoveDirectoryW(path.c_str())) return LastError();
  return {};
}

}  // namespace

IoResult CreateFolderPath(const std::string& path) {
  // A root or a drive ("C:", "\\") cannot be made and is simply there: the
  // attempt fails and the folder check below says yes.
  if (path.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  std::wstring wide;
  if (!WidePath(path, wide)) return win32::BadPathError();
  // Creates each ancestor in turn from the left, ignoring failures, since ancestors that already
  // exist fail harmlessly. A prefix is cut only at a separator not preceded by another, so doubled
  // separators give one attempt; for a\b\c it tries "a", then "a\b", and the whole path below.
  for (size_t i = 1; i < wide.size(); ++i) {
    if (IsSeparator(wide[i]) && !IsSeparator(wide[i - 1])) {
      ::CreateDirectoryW(wide.substr(0, i).c_str(), nullptr);
    }
  }
  if (::CreateDirectoryW(wide.c_str(), nullptr)) return {};
  // Read before IsFolderW, whose own system call would overwrite the last error.
  const DWORD error = ::GetLastError();
  if (IsFolderW(wide)) return {};
  // The name exists but is no folder, e.g. a file, so the path cannot become one.
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    return std::make_error_code(std::errc::not_a_directory);
  }
  return win32::PathError(error, wide);
}

std::vector<FolderEntry> ListFolderEntries(const std::string& folder) {
  std::vector<FolderEntry> entries;
  std::wstring wide;
  if (!WidePath(folder, wide) || wide.empty()) return entries;
  for (const Entry& e : ListEntries(wide)) {
    EntryKind kind = EntryKind::kFile;
    // The folder bit is tested first, so an entry marked both folder and device counts as a
    // folder. A link keeps its kind and is flagged in the third field.
    if (e.attributes & FILE_ATTRIBUTE_DIRECTORY) {
      kind = EntryKind::kFolder;
    } else if (e.attributes & FILE_ATTRIBUTE_DEVICE) {
      kind = EntryKind::kOther;
    }
    entries.push_back({win32::Utf8Path(e.name), kind,
                       (e.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
  }
  // The find order is whatever the file system gives, so names are sorted by their UTF-8 bytes.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

IoResult DeleteFolderTree(const std::string& path) {
  if (path.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  std::wstring wide;
  if (!WidePath(path, wide)) return win32::BadPathError();
  // A trailing separator would make the reparse-point test look through it.
  while (wide.size() > 1 && IsSeparator(wide.back())) wide.pop_back();
  const DWORD attributes = Attributes(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
  // Only the path's own attributes were read, so a link or junction at `path` is refused here,
  // never followed.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return IoErrc::kIsALink;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::make_error_code(std::errc::not_a_directory);
  }
  return DeleteTree(wide, attributes);
}

namespace {

// 100-nanosecond ticks since 1601, as FILETIME counts them.
uint64_t Ticks(const FILETIME& t) {
  // Joins the two 32-bit halves into one count, so times compare as plain integers.
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// The newest write time of what the folder holds, `depth` levels down;
// links and junctions are not entered.
uint64_t NewestChange(const std::wstring& folder, int depth) {
  uint64_t newest = 0;
  for (const Entry& e : ListEntries(folder)) {
    newest = std::max(newest, Ticks(e.written));
    // `depth` counts levels: with 2, the folder's entries and the entries of its non-link
    // subfolders are read, nothing deeper. A folder that cannot be listed adds 0.
    if (depth > 1 && (e.attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(e.attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      newest = std::max(newest, NewestChange(folder + L"\\" + e.name, depth - 1));
    }
  }
  return newest;
}

}  // namespace

// Removes sibling folders of `macros_folder` that IsImportFolderName matches against its last name
// and in which nothing has been written for at least `min_age_seconds`. Returns how many were
// removed whole. Links and non-folders beside it are passed over.
int RemoveStaleImportFolders(const std::string& macros_folder, int64_t min_age_seconds) {
  std::wstring wide;
  if (!WidePath(macros_folder, wide) || wide.empty()) return 0;
  while (wide.size() > 1 && IsSeparator(wide.back())) wide.pop_back();
  const size_t slash = wide.find_last_of(L"\\/");
  // A path with no separator lies in the current folder, so its siblings are listed from ".".
  const std::wstring parent = slash == std::wstring::npos ? L"." : wide.substr(0, slash);
  const std::string name =
      win32::Utf8Path(slash == std::wstring::npos ? wide : wide.substr(slash + 1));
  FILETIME now_ft{};
  ::GetSystemTimeAsFileTime(&now_ft);
  const uint64_t now = Ticks(now_ft);
  // FILETIME ticks are 100 ns, 10,000,000 to a second, so 3600 seconds gives 36,000,000,000 ticks.
  // A negative age counts as 0.
  const uint64_t min_age =
      static_cast<uint64_t>(min_age_seconds < 0 ? 0 : min_age_seconds) * 10000000ull;
  int removed = 0;
  for (const Entry& e : ListEntries(parent)) {
    if (!(e.attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (e.attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        !IsImportFolderName(name, win32::Utf8Path(e.name))) {
      continue;
    }
    const std::wstring path = parent + L"\\" + e.name;
    // The folder, its script and Pic, and the pictures (a write in progress
    // among them).
    const uint64_t newest = std::max(Ticks(e.written), NewestChange(path, 2));
    // A write time later than now keeps the folder rather than wrapping the unsigned difference.
    if (newest > now || now - newest < min_age) continue;
    // IoResult is true on success, so only folders removed whole are counted.
    if (DeleteTree(path, e.attributes)) ++removed;
  }
  return removed;
}

// Paths are returned as given; nothing is resolved here.
std::string ResolvedPath(const std::string& path) { return path; }

IoResult RemoveFile(const std::string& path) {
  std::wstring wide;
  if (!WidePath(path, wide)) return win32::BadPathError();
  if (wide.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  if (!::DeleteFileW(wide.c_str())) return LastError();
  return {};
}

// Joined with "/", which Windows takes as a separator.
std::string DefaultDataRoot() { return ExecutableFolder() + "/soft_data"; }

std::string ExecutableFolder() {
  std::wstring exe(MAX_PATH, L'\0');
  for (;;) {
    // GetModuleFileNameW returns the buffer size when it truncates, so n equal to the size means
    // grow and retry: 260, 520, 1040 and so on, giving up with "." at 32768.
    DWORD n = ::GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
    if (n == 0) return ".";
    if (n < exe.size()) {
      exe.resize(n);
      break;
    }
    if (exe.size() >= 32768) return ".";
    exe.resize(exe.size() * 2);
  }
  size_t slash = exe.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return ".";
  // "C:\program.exe": the folder is the drive's root, "C:\".
  if (slash > 0 && exe[slash - 1] == L':') return win32::Utf8Path(exe.substr(0, slash + 1));
  return win32::Utf8Path(exe.substr(0, slash));
}

}  // namespace lansuo
