#include <windows.h>
// After windows.h: shellapi.h needs its types.
#include <shellapi.h>

#include "base/command_line.h"
#include "base/win32_paths.h"

namespace lansuo {

std::vector<std::string> CommandLineWords(int, char**) {
  // The narrow argv went through the ANSI code page, which cannot hold every
  // name (a folder called 录制脚本 on a Western system): read the UTF-16 line.
  std::vector<std::string> words;
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return words;
  for (int i = 1; i < count; ++i) words.push_back(win32::Utf8Path(wide[i]));
  ::LocalFree(wide);
  return words;
}

}  // namespace lansuo
