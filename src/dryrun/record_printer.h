#pragma once

#include <cstdint>
#include <cstdio>
#include <stop_token>
#include <string>

#include "platform/clock.h"
#include "platform/input_sink.h"

namespace lansuo {

// Prints every record as one line, with the clock's time:
//   T mouse DX DY WHEEL FLAGS     e.g. "1520 mouse 640 360 0 0x0002"
//   T key CODE SCAN FLAGS         e.g. "0 key 17 0x1d 0x0003"
// Output is buffered; when writing fails, the stop is requested so the run
// ends instead of computing what nobody reads. So it is after
// kMaxDryRunRecords records: a script that loops without advancing the
// virtual time (which --stop-at could end) still ends.
inline constexpr uint64_t kMaxDryRunRecords = 10'000'000;

// The line of one record as the printer writes it, without its line break.
std::string RecordLine(uint64_t time_ms, const InputRecord& record);

class RecordPrinter : public InputSink {
 public:
  RecordPrinter(Clock& clock, std::FILE* out, std::stop_source& stop,
                uint64_t max_records = kMaxDryRunRecords)
      : clock_(clock), out_(out), stop_(stop), max_records_(max_records) {}
  ~RecordPrinter() override { Flush(); }

  void Send(const InputRecord& record) override;
  uint16_t ScanCode(uint8_t vk) override;

  // Writes out what is buffered; false once any write has failed.
  bool Flush();

  // Whether the run was stopped for reaching its number of records.
  bool reached_limit() const { return printed_ >= max_records_; }

 private:
  Clock& clock_;
  std::FILE* out_;
  std::stop_source& stop_;
  std::string buffer_;
  bool failed_ = false;
  uint64_t max_records_;
  uint64_t printed_ = 0;
};

}  // namespace lansuo
