#pragma once

// A program started by a test: the one way the tests start programs, on
// every system (child_process_posix.h, child_process_win32.h). It runs with
// the test's environment and the changes asked for, its standard input from
// a file or the null device, and its outputs where the options say; it is
// ended when the test is done with it, unless the test lets it go.
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/types.h>
#endif

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lansuo::testing {

struct ChildOptions {
  // Put in its environment ({name, value}), and taken out of it.
  std::vector<std::pair<std::string, std::string>> env = {};
  std::vector<std::string> unset_env = {};
  // Its standard input: this file, else the null device.
  std::string input_file = {};
  // Its standard output and error: the files child.out and child.err of
  // this folder; else nowhere when `discard_output`, else the test's own
  // (on Windows: none at all, as for a program started from the desktop).
  std::string output_folder = {};
  bool discard_output = false;
#ifdef _WIN32
  DWORD creation_flags = CREATE_NO_WINDOW;
#else
  // A descriptor it inherits, where the program is told to write (-1: none).
  int keep_fd = -1;
#endif
};

class ChildProcess {
 public:
#ifdef _WIN32
  using Id = DWORD;
  using ExitStatus = DWORD;
#else
  using Id = pid_t;
  using ExitStatus = int;  // its exit code, -1 when a signal ended it
#endif

  ChildProcess() = default;
  ChildProcess(const std::string& program, const std::vector<std::string>& words,
               const ChildOptions& options = {});
  ~ChildProcess() { Stop(); }
  ChildProcess(ChildProcess&& other) noexcept { *this = std::move(other); }
  ChildProcess& operator=(ChildProcess&& other) noexcept;

  bool started() const { return started_; }
  Id id() const;
  // Its outputs so far, when they go to files (standard error read as text
  // on Windows: "\r\n" as "\n").
  std::string out() const;
  std::string err() const;
  // The exit status, or nothing while it still runs after `deadline`.
  std::optional<ExitStatus> WaitForExit(
      std::chrono::milliseconds deadline = std::chrono::seconds(60));
  // Ends it now if it still runs (POSIX: SIGTERM, then SIGKILL if it is
  // still there after a few seconds), and waits for it.
  void Stop();
  // Lets it run on by itself: neither waited for nor ended by this object.
  void Detach();
#ifndef _WIN32
  void Signal(int signal);
#endif

 private:
  std::string out_, err_;
  bool started_ = false;
  std::optional<ExitStatus> status_;
#ifdef _WIN32
  PROCESS_INFORMATION process_{};
#else
  pid_t pid_ = -1;
#endif
};

}  // namespace lansuo::testing

#ifdef _WIN32
#include "support/child_process_win32.h"
#else
#include "support/child_process_posix.h"
#endif
