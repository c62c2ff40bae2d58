#include "record/record_buffer.h"

#include <charconv>

#include "script/cipher.h"
#include "script/line_codes.h"
#include "script/lines.h"

namespace lansuo {

void RecordBuffer::Reset() {
  std::lock_guard lock(mutex_);
  content_.clear();
  clock_ = clock_source_.UptimeMs();
  event_time_ = 0;
  taken_ = false;
}

void RecordBuffer::Append(std::string_view line, uint32_t event_time) {
  if (line.empty()) return;
  std::lock_guard lock(mutex_);
  if (taken_) return;
  if (!content_.empty()) content_ += kLineSeparator;
  content_ += line;
  // One reading serves as the end of this delay and the start of the next,
  // so no time falls between two delays.
  uint64_t now = clock_source_.UptimeMs();
  int64_t delay = static_cast<int64_t>(now - clock_);
  if (event_time != 0 && event_time_ != 0) {
    // The unsigned difference goes across the wrap of the server's time. One
    // with the top bit set is a step back, which replays as no wait at all
    // rather than as 49 days.
    uint32_t elapsed = event_time - event_time_;
    delay = elapsed < 0x80000000u ? static_cast<int64_t>(elapsed) : 0;
  }
  clock_ = now;
  event_time_ = event_time;
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, delay).ptr;
  content_ += kLineSeparator;
  content_ += TextOf(LineCode::kWait);
  content_ += kFieldSeparator;
  content_.append(digits, end);
}

std::string RecordBuffer::TakeEnciphered() {
  std::lock_guard lock(mutex_);
  content_ = FileCipher(content_, ScriptKey());
  taken_ = true;
  return content_;
}

std::string RecordBuffer::content() const {
  std::lock_guard lock(mutex_);
  return content_;
}

}  // namespace lansuo
