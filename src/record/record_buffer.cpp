#include "record/record_buffer.h"

#include <charconv>

#include "script/cipher.h"

namespace lansuo {

void RecordBuffer::Reset() {
  std::lock_guard lock(mutex_);
  content_.clear();
  clock_ = clock_source_.UptimeMs();
  taken_ = false;
}

void RecordBuffer::Append(std::string_view line) {
  if (line.empty()) return;
  std::lock_guard lock(mutex_);
  if (taken_) return;
  if (!content_.empty()) content_ += '|';
  content_ += line;
  // One reading serves as the end of this delay and the start of the next,
  // so no time falls between two delays.
  uint64_t now = clock_source_.UptimeMs();
  int64_t delay = static_cast<int64_t>(now - clock_);
  clock_ = now;
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, delay).ptr;
  content_ += "|160,";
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

uint64_t RecordBuffer::clock() const {
  std::lock_guard lock(mutex_);
  return clock_;
}

}  // namespace lansuo
