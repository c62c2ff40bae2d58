#pragma once

// A program of the project started by a Windows test, in a scratch folder of
// the test's own, with its output in files there.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "base/folders.h"
#include "base/win32_paths.h"

namespace lansuo::testing {

// UTF-8 as UTF-16, as the project converts paths.
inline std::wstring Wide(std::string_view utf8) {
  std::wstring wide;
  win32::WidePath(utf8, wide);
  return wide;
}

// A Unix path as Wine sees it: on drive Z.
inline std::string UnixToWindowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') {
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    path = "Z:" + path;
  }
  return path;
}

// A scratch folder of the test's own (a UTF-8 path), removed with all that
// is in it.
class Scratch {
 public:
  explicit Scratch(const std::string& name) {
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    dir_ = win32::Utf8Path(temp) + "lansuo-" + name + "-" + std::to_string(GetCurrentProcessId());
    DeleteFolderTree(dir_);
    CreateFolderPath(dir_);
  }
  ~Scratch() { DeleteFolderTree(dir_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::string& dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + "\\" + name; }

 private:
  std::string dir_;
};

// A program with its standard output and error going to files of the
// scratch folder, without a console of its own unless `flags` say otherwise;
// ended when the test is done with it.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, const Scratch& scratch,
               const std::vector<std::string>& words, DWORD flags = CREATE_NO_WINDOW)
      : out_(scratch.Path("child.out")), err_(scratch.Path("child.err")) {
    std::wstring command = L"\"" + Wide(program) + L"\"";
    for (const std::string& word : words) command += L" \"" + Wide(word) + L"\"";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    auto open = [&](const std::wstring& path, DWORD access, DWORD disposition) {
      return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                         disposition, 0, nullptr);
    };
    HANDLE in = open(L"NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE out = open(Wide(out_), GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = open(Wide(err_), GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, flags, nullptr,
                              nullptr, &startup, &process_);
    if (!started_) ADD_FAILURE() << "cannot start " << program << ": error " << GetLastError();
    for (HANDLE h : {in, out, err}) {
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
  }
  ~ChildProcess() {
    if (!started_) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 99);
      WaitForSingleObject(process_.hProcess, 20000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return started_; }
  DWORD id() const { return process_.dwProcessId; }
  std::string out() const { return ReadWholeFile(out_); }
  // Standard error is a console stream, text mode: "\r\n" read as "\n".
  std::string err() const {
    std::string text = ReadWholeFile(err_);
    std::erase(text, '\r');
    return text;
  }
  // The exit status, or nothing while it still runs after `deadline`.
  std::optional<DWORD> WaitForExit(std::chrono::milliseconds deadline = std::chrono::seconds(60)) {
    if (!started_) return std::nullopt;
    if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(deadline.count())) !=
        WAIT_OBJECT_0) {
      return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  std::string out_, err_;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

}  // namespace lansuo::testing
