#pragma once

// Windows only: where the UTF-8 paths of the logic meet the UTF-16 system
// calls, and where Windows' error numbers become IoResults. No Windows header
// here, so the files that include this stay free of it.

#include <string>
#include <string_view>

#include "base/io_result.h"

namespace lansuo::win32 {

// The path as the wide-character calls take it, "/" turned into "\". False
// (and `out` empty) for bytes that are no UTF-8 or a NUL inside the path:
// such a path would name some other file.
bool WidePath(std::string_view utf8, std::wstring& out);

// A name or path the system gave back, as UTF-8.
std::string Utf8Path(std::wstring_view wide);

// The reason for a Windows error number: the common ones as the portable
// std::errc codes the messages know (no space, no permission, missing...),
// the rest as themselves.
IoResult ErrorFromCode(unsigned long code);

// The reason of the last failed Windows call (GetLastError).
IoResult LastError();

// The reason for `code` from a call on the wide path `path`. Where a file
// stands in place of one of its folders, Windows says "path not found";
// this says "not a folder", as POSIX does.
IoResult PathError(unsigned long code, const std::wstring& path);

// The reason for a path WidePath refused.
IoResult BadPathError();

}  // namespace lansuo::win32
