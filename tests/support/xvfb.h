#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace lansuo::testing {

// An X server of the test's own: Xvfb on a free display number that it picks
// itself (-displayfd), ready to take connections when the constructor
// returns, stopped by the destructor. The server dies with the test process.
class Xvfb {
 public:
  struct Options {
    int width = 1366;
    int height = 768;
    int depth = 24;
    std::vector<std::string> extra_args;  // "-extension", "RANDR" to leave one out, ...
  };

  // A screen of the given size and depth.
  static Options Screen(int width, int height, int depth = 24) {
    Options options;
    options.width = width;
    options.height = height;
    options.depth = depth;
    return options;
  }
  // A server that lacks one extension.
  static Options Without(const std::string& extension, int width = 1366, int height = 768) {
    Options options = Screen(width, height);
    options.extra_args = {"-extension", extension};
    return options;
  }

  Xvfb() : Xvfb(Options{}) {}

  explicit Xvfb(const Options& options) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      error_ = "no pipe";
      return;
    }
    std::vector<std::string> args = {
        "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
        std::to_string(options.width) + "x" + std::to_string(options.height) + "x" +
            std::to_string(options.depth),
        "-nolisten", "tcp", "-noreset"};
    args.insert(args.end(), options.extra_args.begin(), options.extra_args.end());
    server_ = ChildProcess(args[0], {args.begin() + 1, args.end()},
                           {.discard_output = true, .keep_fd = fds[1]});
    close(fds[1]);
    if (!server_.started()) {
      close(fds[0]);
      error_ = "cannot fork";
      return;
    }
    // The server writes its display number once it takes connections.
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd p{fds[0], POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[32];
      ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      number.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
      error_ = "Xvfb did not start (is the xvfb package installed?)";
      Stop();
      return;
    }
    display_ = ":" + number.substr(0, number.find('\n'));
  }

  ~Xvfb() { Stop(); }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool running() const { return !display_.empty(); }
  const std::string& display() const { return display_; }
  const std::string& error() const { return error_; }

  // Ends the server now, as when a desktop goes away under its clients.
  void Stop() { server_.Stop(); }

 private:
  ChildProcess server_;
  std::string display_;
  std::string error_;
};

}  // namespace lansuo::testing
