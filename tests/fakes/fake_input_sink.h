#pragma once

#include <cstdint>
#include <map>
#include <stop_token>
#include <string>
#include <vector>

#include "dryrun/record_printer.h"
#include "platform/clock.h"
#include "platform/input_sink.h"
#include "platform/us_scan_codes.h"

namespace lansuo::testing {

// Keeps every record it is given, with the clock's time when it came.
class FakeInputSink : public InputSink {
 public:
  struct Sent {
    InputRecord record;
    uint64_t time_ms;
  };

  explicit FakeInputSink(Clock* clock = nullptr) : clock_(clock) {}

  void Send(const InputRecord& record) override {
    sent_.push_back({record, clock_ ? clock_->UptimeMs() : 0});
    if (stop_after_ && sent_.size() >= stop_after_) stop_source_->request_stop();
  }
  uint16_t ScanCode(uint8_t vk) override {
    auto it = scan_codes.find(vk);
    return it != scan_codes.end() ? it->second : UsScanCode(vk);
  }

  // The stop of `source` is requested right after the `count`-th record.
  void StopAfter(size_t count, std::stop_source& source) {
    stop_after_ = count;
    stop_source_ = &source;
  }

  const std::vector<Sent>& sent() const { return sent_; }
  void Clear() { sent_.clear(); }

  // Every record as one line of text, the way a dry run prints it:
  // "T mouse DX DY WHEEL FLAGS" or "T key CODE SCAN FLAGS".
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const Sent& s : sent_) lines.push_back(Describe(s));
    return lines;
  }

  static std::string Describe(const Sent& s) { return RecordLine(s.time_ms, s.record); }

  std::map<uint8_t, uint16_t> scan_codes;  // overrides of the US table

 private:
  Clock* clock_;
  std::vector<Sent> sent_;
  size_t stop_after_ = 0;
  std::stop_source* stop_source_ = nullptr;
};

}  // namespace lansuo::testing
