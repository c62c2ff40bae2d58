// A program with windows has no console of its own: what it says before its
// window goes where the user can see it.
#include <windows.h>

#include <string>

#include "app/start_messages.h"

namespace lansuo::app {
namespace {

std::wstring WideText(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                       nullptr, 0);
  std::wstring wide(static_cast<size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) {
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        size);
  }
  return wide;
}

// A console's lines end in "\r\n", like those of the C library's text mode.
std::wstring ConsoleLines(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'\n') out += L'\r';
    out += c;
  }
  return out;
}

// Writes to a handle the starter gave (a file, a pipe, a console).
bool WriteTo(HANDLE handle, const std::string& text) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_UNKNOWN) return false;
  DWORD mode = 0;
  if (type == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode)) {
    const std::wstring wide = ConsoleLines(WideText(text));
    DWORD written = 0;
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  }
  std::string bytes;
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  DWORD written = 0;
  return WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

}  // namespace

void SayAtStart(StartMessage kind, const std::string& text) {
  // Standard output or error, when whoever started the program gave them
  // (a redirection, a pipe of the program that started it).
  if (WriteTo(GetStdHandle(kind == StartMessage::kHelp ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE),
              text)) {
    return;
  }
  // Started from a command prompt: its console.
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
    const bool written = WriteTo(console, text);
    if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
    FreeConsole();
    if (written) return;
  }
  // Started from the desktop: a message box.
  UINT icon = MB_ICONINFORMATION;
  if (kind == StartMessage::kUsageError) icon = MB_ICONERROR;
  if (kind == StartMessage::kWarning) icon = MB_ICONWARNING;
  std::wstring wide = WideText(text);
  while (!wide.empty() && wide.back() == L'\n') wide.pop_back();
  MessageBoxW(nullptr, wide.c_str(), L"岚梭", MB_OK | MB_SETFOREGROUND | icon);
}

}  // namespace lansuo::app
