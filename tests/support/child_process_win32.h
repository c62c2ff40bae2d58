/*
 * Starts and tracks a child process on Windows for the tests, with helpers for paths and scratch
 * folders. Wide converts UTF-8 to UTF-16, UnixToWindowsPath maps an absolute Unix path onto Wine's
 * drive Z, and Scratch owns a temporary folder for its lifetime. The ChildProcess constructor
 * builds a quoted command line, may redirect the standard handles to files or NUL, and calls
 * CreateProcessW. Stop ends a running child and saves its exit code in status_ before Detach
 * releases the handles, so WaitForExit afterwards returns that saved code.
 */
#pragma once

// The Windows side of ChildProcess (included by child_process.h), and the
// scratch folders and paths of the Windows tests.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/files.h"
#include "base/folders.h"
#include "base/win32_paths.h"
#include "support/child_process.h"

namespace lansuo::testing {

// UTF-8 as UTF-16, as the project converts paths.
inline std::wstring Wide(std::string_view utf8) {
  std::wstring wide;
  win32::WidePath(utf8, wide);
  return wide;
}

// A Unix path as Wine sees it: on drive Z.
inline std::string UnixToWindowsPath(std::string path) {
  // Only absolute paths change: "/tmp/a" becomes "Z:\tmp\a". A relative or empty path is returned
  // as it is.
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
    // The process id in the name gives two processes running the same test different folders.
    // Deleting first clears what an earlier run with the same id left behind.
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

inline ChildProcess::ChildProcess(const std::string& program,
                                  const std::vector<std::string>& words,
                                  const ChildOptions& options) {
  // Returns before anything is started, so the test fails and no child runs.
  if (!options.env.empty() || !options.unset_env.empty()) {
    ADD_FAILURE() << "a child's own environment is not made on Windows";
    return;
  }
  std::wstring command = L"\"" + Wide(program) + L"\"";
  for (const std::string& word : words) command += L" \"" + Wide(word) + L"\"";
  const bool files = !options.output_folder.empty();
  // Without redirection the child inherits no handles, because bInheritHandles is FALSE below.
  const bool handles = files || options.discard_output;
  if (files) {
    out_ = options.output_folder + "\\child.out";
    err_ = options.output_folder + "\\child.err";
  }
  // The handles must be inheritable for the child to receive them when bInheritHandles is TRUE.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  auto open = [&](const std::wstring& path, DWORD access, DWORD disposition) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, 0, nullptr);
  };
  HANDLE in = INVALID_HANDLE_VALUE, out = INVALID_HANDLE_VALUE, err = INVALID_HANDLE_VALUE;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (handles) {
    in = open(options.input_file.empty() ? L"NUL" : Wide(options.input_file), GENERIC_READ,
              OPEN_EXISTING);
    // Output files are created or truncated, while NUL can only be opened as an existing device.
    out = open(files ? Wide(out_) : L"NUL", GENERIC_WRITE, files ? CREATE_ALWAYS : OPEN_EXISTING);
    err = open(files ? Wide(err_) : L"NUL", GENERIC_WRITE, files ? CREATE_ALWAYS : OPEN_EXISTING);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
  }
  started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, handles ? TRUE : FALSE,
                            options.creation_flags, nullptr, nullptr, &startup, &process_);
  if (!started_) ADD_FAILURE() << "cannot start " << program << ": error " << GetLastError();
  // The child holds its own inherited copies, so the parent's copies are closed whether or not the
  // start succeeded.
  for (HANDLE h : {in, out, err}) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
}

inline ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this == &other) return *this;
  // Ends and releases this object's own child before taking over the other one.
  Stop();
  out_ = std::move(other.out_);
  err_ = std::move(other.err_);
  started_ = std::exchange(other.started_, false);
  status_ = std::exchange(other.status_, std::nullopt);
  // The moved-from object is left unstarted, so Stop or Detach on it does nothing.
  process_ = std::exchange(other.process_, PROCESS_INFORMATION{});
  return *this;
}

inline ChildProcess::Id ChildProcess::id() const { return process_.dwProcessId; }

inline std::string ChildProcess::out() const { return out_.empty() ? "" : ReadWholeFile(out_); }

inline std::string ChildProcess::err() const {
  std::string text = err_.empty() ? "" : ReadWholeFile(err_);
  // Removing '\r' lets CRLF error text compare equal to LF text. out() keeps its bytes unchanged.
  std::erase(text, '\r');
  return text;
}

inline std::optional<ChildProcess::ExitStatus> ChildProcess::WaitForExit(
    std::chrono::milliseconds deadline) {
  // After Stop this returns the saved code. After a plain Detach it returns nullopt.
  if (!started_) return status_;
  // On a timeout this returns nullopt and leaves the child running.
  if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(deadline.count())) !=
      WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

inline void ChildProcess::Stop() {
  if (!started_) return;
  // A child that is still running is killed with code 99 and waited on for up to 20 seconds.
  if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.hProcess, 99);
    WaitForSingleObject(process_.hProcess, 20000);
  }
  DWORD code = 0;
  // status_ is set only if reading the exit code succeeds.
  if (GetExitCodeProcess(process_.hProcess, &code)) status_ = code;
  Detach();
}

inline void ChildProcess::Detach() {
  if (!started_) return;
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
  // Clearing the handles and started_ makes a second Detach or Stop return early.
  process_.hThread = process_.hProcess = nullptr;
  started_ = false;
}

}  // namespace lansuo::testing
