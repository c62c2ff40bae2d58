/*
 * Converts between the UTF-8 paths used elsewhere and the UTF-16 paths of the Windows wide calls,
 * and turns Windows error numbers into IoResults. Each conversion sizes its output with one call
 * and fills it with a second. ErrorFromCode maps common codes to portable std::errc values.
 * LastError and PathError pass codes to it, and PathError first checks whether a file stands where
 * a folder is expected.
 */
#include "base/win32_paths.h"

#include <windows.h>

namespace lansuo::win32 {

bool WidePath(std::string_view utf8, std::wstring& out) {
  out.clear();
  if (utf8.empty()) return true;
  // An embedded NUL would end the path early in the system call, and the size bound keeps the
  // length within the int the conversion call takes.
  if (utf8.find('\0') != std::string_view::npos || utf8.size() > 0x7fffffff) return false;
  const int in_size = static_cast<int>(utf8.size());
  int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), in_size, nullptr, 0);
  // With MB_ERR_INVALID_CHARS, ill-formed UTF-8 makes the sizing call return 0, so such input is
  // refused instead of converted with replacements.
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), in_size, out.data(), n) !=
      n) {
    out.clear();
    return false;
  }
  for (wchar_t& c : out) {
    if (c == L'/') c = L'\\';
  }
  return true;
}

std::string Utf8Path(std::wstring_view wide) {
  std::string out;
  if (wide.empty() || wide.size() > 0x7fffffff) return out;
  const int in_size = static_cast<int>(wide.size());
  int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), in_size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return out;
  out.resize(static_cast<size_t>(n));
  n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), in_size, out.data(), n, nullptr, nullptr);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

IoResult ErrorFromCode(unsigned long code) {
  using std::errc;
  auto generic = [](errc e) { return IoResult(std::make_error_code(e)); };
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return generic(errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return generic(errc::permission_denied);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return generic(errc::no_space_on_device);
    case ERROR_WRITE_PROTECT:
      return generic(errc::read_only_file_system);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return generic(errc::file_exists);
    case ERROR_DIRECTORY:
      return generic(errc::not_a_directory);
    case ERROR_DIR_NOT_EMPTY:
      return generic(errc::directory_not_empty);
    case ERROR_BUSY:
      return generic(errc::device_or_resource_busy);
    case ERROR_FILENAME_EXCED_RANGE:
      return generic(errc::filename_too_long);
    case ERROR_INVALID_NAME:
      return generic(errc::invalid_argument);
    case ERROR_NO_UNICODE_TRANSLATION:
      return generic(errc::illegal_byte_sequence);
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
      return generic(errc::io_error);
    default:
      return IoResult(std::error_code(static_cast<int>(code), std::system_category()));
  }
}

IoResult LastError() {
  DWORD code = ::GetLastError();
  // An error_code of 0 tests as no error, so a zero code is reported as ERROR_GEN_FAILURE, which
  // maps to io_error.
  return ErrorFromCode(code == 0 ? ERROR_GEN_FAILURE : code);
}

IoResult PathError(unsigned long code, const std::wstring& path) {
  if (code == ERROR_PATH_NOT_FOUND) {
    auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    // Each separator not preceded by another is checked by testing the prefix before it. For
    // C:\a.txt\b the prefix C:\a.txt is a file, so the result is not_a_directory.
    for (size_t i = 1; i < path.size(); ++i) {
      if (!separator(path[i]) || separator(path[i - 1])) continue;
      const DWORD a = ::GetFileAttributesW(path.substr(0, i).c_str());
      if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY)) {
        return std::make_error_code(std::errc::not_a_directory);
      }
    }
  }
  return ErrorFromCode(code);
}

IoResult BadPathError() { return std::make_error_code(std::errc::illegal_byte_sequence); }

}  // namespace lansuo::win32
