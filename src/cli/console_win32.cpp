#include <windows.h>
// After windows.h: shellapi.h needs its types.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>

#include "base/win32_paths.h"
#include "cli/console.h"

namespace lansuo::cli {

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

void SetUpStandardStreams() {
  // Text mode would turn "\n" into "\r\n" and stop reading at byte 0x1A.
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
}

bool WriteAllToStdout(std::string_view bytes) {
  std::fflush(stdout);
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return bytes.empty();
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    if (!::WriteFile(out, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace lansuo::cli
