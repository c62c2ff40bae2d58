/*
 * Windows side of the file helpers, using wide paths from WidePath throughout. Reads open the path
 * and accept only disk files that are not folders, checking the size before and during the read.
 * WriteFileAtomic checks what is already at the path first: folders fail, links and junctions are
 * refused, and devices and pipes go to WriteThrough. Anything else is written to a uniquely named
 * temporary file in the same folder, flushed, and moved over the target. The Handle class closes
 * every handle on each return path. RemoveStaleTemporaryFiles matches the temporary names
 * MakeTemporary creates and ages them by FILETIME ticks.
 */
#include "base/files.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "base/temporary_name.h"
#include "base/win32_paths.h"

namespace lansuo {
namespace {

using win32::LastError;
using win32::WidePath;

// Sole owner of one HANDLE, closed on destruction. It cannot be copied, so a handle is never
// closed twice.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  // Can be called more than once: once the handle is closed, later calls return true. Callers use
  // the result to catch errors that only show up when the handle is closed.
  bool Close() {
    if (!ok()) return true;
    bool closed = ::CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE h_;
};

bool WriteAll(HANDLE h, std::string_view data) {
  while (!data.empty()) {
    // WriteFile takes a DWORD length, so each call writes at most 1 GiB. For example, 3 GiB of
    // data takes three calls, assuming each call writes its whole chunk.
    DWORD chunk = data.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(data.size());
    DWORD written = 0;
    if (!::WriteFile(h, data.data(), chunk, &written, nullptr)) return false;
    // A call that succeeds but writes nothing is treated as a write fault, so the loop cannot spin
    // forever.
    if (written == 0) {
      ::SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    data.remove_prefix(written);
  }
  return true;
}

// Six letters or digits that differ between calls and processes.
std::string TemporarySuffix() {
  static std::atomic<uint64_t> counter{0};
  static constexpr char kAlphabet[] =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // The process id fills the high 32 bits and the tick count the low ones. The spread-out counter
  // keeps names apart within one process and one tick.
  uint64_t x = (static_cast<uint64_t>(::GetCurrentProcessId()) << 32) ^ ::GetTickCount64() ^
               (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
  // A 64-bit mix so that close inputs give unrelated names.
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  std::string s(kTemporarySuffixLength, '0');
  for (char& c : s) {
    // Takes base-62 digits, lowest first, wrapping past six. For example, x = 63 gives "110000".
    c = kAlphabet[x % 62];
    x /= 62;
  }
  return s;
}

// Creates a new temporary file in `folder` ("" or ending in a separator),
// ".lansuo-tmp-XXXXXX", open for writing; `tmp` is its wide name. An invalid
// handle, with the error in GetLastError, when none can be made.
HANDLE MakeTemporary(const std::wstring& folder, std::wstring& tmp, DWORD extra_flags = 0) {
  // Up to 100 names are tried. CREATE_NEW never opens a file that is already there, and share mode
  // 0 keeps the file to this handle alone.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix = TemporarySuffix();
    tmp = folder + std::wstring(kTemporaryPrefix.begin(), kTemporaryPrefix.end()) +
          std::wstring(suffix.begin(), suffix.end());
    HANDLE h = ::CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL | extra_flags, nullptr);
    // Only a name collision is retried. Any other failure is returned at once, with its error
    // still in GetLastError.
    if (h != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return h;
  }
  return INVALID_HANDLE_VALUE;
}

// Writes into a device or a pipe as it is (no temporary file, no rename).
IoResult WriteThrough(const std::wstring& path, std::string_view data) {
  // OPEN_EXISTING: this writes into what is there and never creates anything. The sharing flags
  // let other readers and writers keep the device open.
  Handle file(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return LastError();
  if (!WriteAll(file.get(), data)) return LastError();
  if (!file.Close()) return LastError();
  return {};
}

bool IsFolderW(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  // A missing or inaccessible path has INVALID_FILE_ATTRIBUTES and counts as no folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// 100-nanosecond ticks since 1601, as FILETIME counts them.
uint64_t Ticks(const FILETIME& t) {
  // Joins the two 32-bit halves into one count, so two times can be subtracted.
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

}  // namespace

namespace {

// Into a string or into large memory alike.
template <typename Bytes>
IoResult ReadLimited(const std::string& path, Bytes& out, uint64_t max_bytes) {
  out.clear();
  std::wstring wide;
  if (!WidePath(path, wide) || wide.empty()) {
    // An empty path reports no such file. A non-empty path that converts to nothing reports a bad
    // path. A failed conversion that still left text also reports no such file.
    return wide.empty() && !path.empty() ? win32::BadPathError()
                                         : IoResult(std::make_error_code(std::errc::no_such_file_or_directory));
  }
  // A folder cannot be opened as a file at all; say what it is.
  if (IsFolderW(wide)) return IoErrc::kNotAFile;
  // All share modes are allowed, so a file that another process has open for writing or deleting
  // can still be read.
  Handle file(::CreateFileW(wide.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return LastError();
  // Pipes, consoles and devices could keep a read waiting: only disk files.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) return IoErrc::kNotAFile;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.get(), &info)) return LastError();
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return IoErrc::kNotAFile;
  const uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  // The out.max_size() check also keeps the size_t cast below from truncating.
  if (size > max_bytes || size > out.max_size()) return IoErrc::kTooLarge;
  out.reserve(static_cast<size_t>(size));
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file.get(), buf, sizeof buf, &n, nullptr)) {
      IoResult error = LastError();
      out.clear();
      return error;
    }
    if (n == 0) break;
    // This check is repeated per chunk, so a file that grows past max_bytes during the read still
    // fails. With UINT64_MAX, as TryReadWholeFile passes, this check cannot trigger.
    if (out.size() + n > max_bytes) {  // it grew while we read
      out.clear();
      return IoErrc::kTooLarge;
    }
    out.insert(out.end(), buf, buf + n);
  }
  return {};
}

}  // namespace

IoResult ReadFileLimited(const std::string& path, std::string& out, uint64_t max_bytes) {
  return ReadLimited(path, out, max_bytes);
}

IoResult ReadFileLimited(const std::string& path, LargeBytes& out, uint64_t max_bytes) {
  return ReadLimited(path, out, max_bytes);
}

IoResult WriteFileAtomic(const std::string& path, std::string_view data) {
  if (path.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  std::wstring wide;
  if (!WidePath(path, wide)) return win32::BadPathError();
  // Checked first, so a folder fails before any link test or open.
  if (IsFolderW(wide)) return std::make_error_code(std::errc::is_a_directory);
  // What is there already, a link taken as itself: a device or a pipe is
  // written as it is, a link or junction refused; neither is ever replaced.
  if (const DWORD attributes = ::GetFileAttributesW(wide.c_str());
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    // An existing link or junction is never replaced or followed, whatever it points to.
    return IoErrc::kIsALink;
  }
  {
    // This opens with attribute access only. FILE_FLAG_BACKUP_SEMANTICS is required to open
    // folders, and FILE_FLAG_OPEN_REPARSE_POINT keeps a link from being followed. If the open
    // fails, for example when nothing exists yet, the code falls through to a plain
    // create-and-replace.
    Handle existing(::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                  nullptr));
    if (existing.ok()) {
      if (::GetFileType(existing.get()) != FILE_TYPE_DISK) {
        // The probe handle is closed before the device is opened again for writing.
        existing.Close();
        return WriteThrough(wide, data);
      }
      BY_HANDLE_FILE_INFORMATION info{};
      // A second reparse check, on the opened handle itself. If the information call fails, the
      // write simply proceeds.
      if (::GetFileInformationByHandle(existing.get(), &info) &&
          (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return IoErrc::kIsALink;
      }
    }
  }
  std::wstring tmp;
  std::wstring folder;
  // The temporary file goes in the target's own folder, so MoveFileExW renames within one volume.
  if (!WidePath(TemporaryFolderPart(path), folder)) return win32::BadPathError();
  Handle file(MakeTemporary(folder, tmp));
  // The error names the folder, since that is where creating the temporary file failed.
  if (!file.ok()) return win32::PathError(::GetLastError(), folder);
  IoResult result;
  // Flushed before closing, so the data is on the disk before the rename can expose it.
  if (!WriteAll(file.get(), data) || !::FlushFileBuffers(file.get())) result = LastError();
  // A close error is recorded only when nothing failed earlier; the first error wins.
  if (!file.Close() && result) result = LastError();
  // Replace the target in one step; write-through: the rename is on the disk
  // when the call returns.
  if (result &&
      !::MoveFileExW(tmp.c_str(), wide.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    result = LastError();
  }
  // On any failure the temporary file is deleted. The target has not been touched, because the
  // move did not happen or did not succeed.
  if (!result) ::DeleteFileW(tmp.c_str());
  return result;
}

IoResult CheckWritableFolder(const std::string& folder) {
  std::wstring wide;
  // The added "/" makes the folder end in a separator, as MakeTemporary expects.
  if (!WidePath(folder + "/", wide)) return win32::BadPathError();
  std::wstring tmp;
  // FILE_FLAG_DELETE_ON_CLOSE deletes the test file when Handle closes it on return, so no
  // explicit delete is needed.
  Handle file(MakeTemporary(wide, tmp, FILE_FLAG_DELETE_ON_CLOSE));
  if (!file.ok()) return LastError();
  return {};
}

int RemoveStaleTemporaryFiles(const std::string& folder, int64_t min_age_seconds) {
  std::wstring wide;
  if (!WidePath(folder, wide) || wide.empty()) return 0;
  WIN32_FIND_DATAW entry{};
  // The pattern "\\*" lists every entry. FindExInfoBasic leaves out the short names, which are not
  // needed here.
  HANDLE find = ::FindFirstFileExW((wide + L"\\*").c_str(), FindExInfoBasic, &entry,
                                   FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return 0;
  FILETIME now_ft{};
  ::GetSystemTimeAsFileTime(&now_ft);
  const uint64_t now = Ticks(now_ft);
  // A negative age is treated as 0. Seconds become 100-ns ticks: for example, 60 s is 600,000,000
  // ticks.
  const uint64_t min_age = static_cast<uint64_t>(min_age_seconds < 0 ? 0 : min_age_seconds) * 10000000ull;
  int removed = 0;
  do {
    const DWORD attributes = entry.dwFileAttributes;
    // Only plain files are removed. A link, folder or device with a matching name is left alone.
    // In a do-while, continue still reaches FindNextFileW, so skipping an entry still advances.
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) {
      continue;
    }
    // Names are converted to UTF-8 so that the same IsTemporaryName matches on both systems.
    if (!IsTemporaryName(win32::Utf8Path(entry.cFileName))) continue;
    const uint64_t written = Ticks(entry.ftLastWriteTime);
    // A write time in the future is skipped. Skipping it also keeps the unsigned now - written
    // from wrapping.
    if (written > now || now - written < min_age) continue;
    // A file that cannot be deleted is simply not counted.
    if (::DeleteFileW((wide + L"\\" + entry.cFileName).c_str())) ++removed;
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  return removed;
}

bool IsFile(const std::string& path) {
  std::wstring wide;
  if (!WidePath(path, wide) || wide.empty()) return false;
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  // Anything other than a folder or a device counts as a file. The reparse-point bit is not
  // checked.
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

bool IsFolder(const std::string& path) {
  std::wstring wide;
  if (!WidePath(path, wide) || wide.empty()) return false;
  return IsFolderW(wide);
}

}  // namespace lansuo
