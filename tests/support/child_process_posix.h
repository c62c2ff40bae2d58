#pragma once

// The POSIX side of ChildProcess (included by child_process.h): fork and
// exec, the program looked up on PATH when its name has no slash. Between
// the two only what is safe in a forked child is done: everything it needs
// is made before.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "base/files.h"
#include "support/child_process.h"
#include "support/wait.h"

extern char** environ;

namespace lansuo::testing {

inline ChildProcess::ChildProcess(const std::string& program,
                                  const std::vector<std::string>& words,
                                  const ChildOptions& options) {
  std::vector<std::string> env;
  auto named = [](const std::string& entry, const std::string& name) {
    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
           entry[name.size()] == '=';
  };
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool dropped = false;
    for (const std::string& name : options.unset_env) dropped = dropped || named(entry, name);
    for (const auto& [name, value] : options.env) dropped = dropped || named(entry, name);
    if (!dropped) env.push_back(entry);
  }
  for (const auto& [name, value] : options.env) env.push_back(name + "=" + value);
  std::vector<std::string> argv_words = {program};
  argv_words.insert(argv_words.end(), words.begin(), words.end());
  std::vector<char*> argv, envp;
  for (std::string& w : argv_words) argv.push_back(w.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  if (!options.output_folder.empty()) {
    out_ = options.output_folder + "/child.out";
    err_ = options.output_folder + "/child.err";
  }
  const int in = open(options.input_file.empty() ? "/dev/null" : options.input_file.c_str(),
                      O_RDONLY | O_CLOEXEC);
  int out = -1, err = -1;
  if (!out_.empty()) {
    out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  } else if (options.discard_output) {
    out = open("/dev/null", O_WRONLY | O_CLOEXEC);
    err = open("/dev/null", O_WRONLY | O_CLOEXEC);
  }
  const int keep = options.keep_fd;
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // It goes with the test, should the test end without ending it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    if (in >= 0) dup2(in, 0);
    if (out >= 0) dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    if (keep >= 0) fcntl(keep, F_SETFD, 0);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  for (int fd : {in, out, err}) {
    if (fd >= 0) close(fd);
  }
  started_ = pid_ > 0;
}

inline ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this == &other) return *this;
  Stop();
  out_ = std::move(other.out_);
  err_ = std::move(other.err_);
  started_ = std::exchange(other.started_, false);
  status_ = std::exchange(other.status_, std::nullopt);
  pid_ = std::exchange(other.pid_, -1);
  return *this;
}

inline ChildProcess::Id ChildProcess::id() const { return pid_; }

inline std::string ChildProcess::out() const { return out_.empty() ? "" : ReadWholeFile(out_); }
inline std::string ChildProcess::err() const { return err_.empty() ? "" : ReadWholeFile(err_); }

inline std::optional<ChildProcess::ExitStatus> ChildProcess::WaitForExit(
    std::chrono::milliseconds deadline) {
  if (!started_ || status_) return status_;
  WaitFor(
      [&] {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
      },
      deadline);
  return status_;
}

inline void ChildProcess::Stop() {
  if (!started_) return;
  if (!status_) {
    kill(pid_, SIGTERM);
    kill(pid_, SIGCONT);  // a stopped program takes the signal too
    if (!WaitForExit(std::chrono::seconds(5))) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
      status_ = -1;
    }
  }
  Detach();
}

inline void ChildProcess::Detach() {
  started_ = false;
  pid_ = -1;
}

inline void ChildProcess::Signal(int signal) {
  if (started_ && !status_) kill(pid_, signal);
}

}  // namespace lansuo::testing
