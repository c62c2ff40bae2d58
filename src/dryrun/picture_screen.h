#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <utility>

#include "platform/screen.h"

namespace lansuo {

// A dry run stops after this many picture searches: a find-picture line with
// a huge number of attempts and no wait sends nothing and never advances the
// virtual time, so neither the record limit nor --stop-at would end it.
inline constexpr uint64_t kMaxDryRunSearches = 100'000;

// The screen of a dry run: every capture gives the same picture bytes (none
// for a run without a screen picture, whatever size is asked for); the
// display has the given size. Each capture is one picture search; with a stop
// source, the capture that reaches `max_captures` requests the stop.
class PictureScreen : public Screen {
 public:
  PictureScreen(std::string capture, ScreenSize size, std::stop_source* stop = nullptr,
                uint64_t max_captures = kMaxDryRunSearches)
      : capture_(std::move(capture)), size_(size), stop_(stop), max_captures_(max_captures) {}
  ScreenSize GetDisplaySize() override { return size_; }
  std::string CaptureScreen(int32_t, int32_t) override {
    if (++captures_ >= max_captures_ && stop_) stop_->request_stop();
    return capture_;
  }

  // Whether the run was stopped for reaching its number of searches.
  bool reached_limit() const { return stop_ && captures_ >= max_captures_; }

 private:
  std::string capture_;
  ScreenSize size_;
  std::stop_source* stop_;
  uint64_t max_captures_;
  uint64_t captures_ = 0;
};

}  // namespace lansuo
