#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <stop_token>
#include <string>

#include "platform/clock.h"
#include "platform/input_sink.h"
#include "platform/screen.h"

namespace lansuo::cli {

// The platform of a dry run: virtual time, records printed instead of sent,
// and a screen that is a given picture (or nothing).

// Starts at 0; a sleep advances it at once. With a stop time, the sleep that
// reaches it ends there and requests the stop, as F8 would.
class VirtualClock : public Clock {
 public:
  uint64_t UptimeMs() override { return now_; }
  bool SleepFor(int64_t ms, std::stop_token stop) override;

  void StopAt(uint64_t at_ms, std::stop_source& source) {
    stop_at_ = at_ms;
    stop_source_ = &source;
  }

 private:
  uint64_t now_ = 0;
  std::optional<uint64_t> stop_at_;
  std::stop_source* stop_source_ = nullptr;
};

// Prints every record as one line, with the clock's time:
//   T mouse DX DY WHEEL FLAGS     e.g. "1520 mouse 640 360 0 0x0002"
//   T key CODE SCAN FLAGS         e.g. "0 key 17 0x1d 0x0003"
// Output is buffered; when writing fails, the stop is requested so the run
// ends instead of computing what nobody reads. So it is after
// kMaxDryRunRecords records: a script that loops without advancing the
// virtual time (which --stop-at could end) still ends.
inline constexpr uint64_t kMaxDryRunRecords = 10'000'000;

class RecordPrinter : public InputSink {
 public:
  RecordPrinter(Clock& clock, std::FILE* out, ScreenSize primary, std::stop_source& stop,
                uint64_t max_records = kMaxDryRunRecords)
      : clock_(clock), out_(out), primary_(primary), stop_(stop), max_records_(max_records) {}
  ~RecordPrinter() override { Flush(); }

  void Send(const InputRecord& record) override;
  ScreenSize PrimaryScreenSize() override { return primary_; }
  uint16_t ScanCode(uint8_t vk) override;

  // Writes out what is buffered; false once any write has failed.
  bool Flush();

  // Whether the run was stopped for reaching its number of records.
  bool reached_limit() const { return printed_ >= max_records_; }

  // The line of one record, without its line break.
  static std::string Format(uint64_t time_ms, const InputRecord& record);

 private:
  static void AppendLine(std::string& out, uint64_t time_ms, const InputRecord& record);

  Clock& clock_;
  std::FILE* out_;
  ScreenSize primary_;
  std::stop_source& stop_;
  std::string buffer_;
  bool failed_ = false;
  uint64_t max_records_;
  uint64_t printed_ = 0;
};

// Every capture gives the same picture bytes; the display has the given size.
class PictureScreen : public Screen {
 public:
  PictureScreen(std::string capture, ScreenSize size)
      : capture_(std::move(capture)), size_(size) {}
  ScreenSize GetDisplaySize() override { return size_; }
  std::string CaptureScreen(int32_t, int32_t) override { return capture_; }

 private:
  std::string capture_;
  ScreenSize size_;
};

}  // namespace lansuo::cli
