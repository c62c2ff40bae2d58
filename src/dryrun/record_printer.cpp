/*
 * Turns each input record of a dry run into one text line stamped with the clock's time and
 * collects the lines in a buffer, written out once it reaches 64 KiB and on every Flush, including
 * the one in the destructor. Send counts records and requests the stop on the one that reaches the
 * limit. A failed write or flush also requests the stop, and from then on Flush writes nothing and
 * returns false.
 */
#include "dryrun/record_printer.h"

#include <charconv>

#include "platform/us_scan_codes.h"

namespace lansuo {
namespace {

// 1 << 16 = 65536 bytes; the check follows each appended line, so the buffer may pass this by up
// to one line before it is written.
constexpr size_t kFlushAt = 1 << 16;

template <typename Int>
void AppendDecimal(std::string& out, Int value) {
  // 24 characters hold any 64-bit value, whose longest form, with the sign of a signed minimum, is
  // 20 characters.
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// Lowercase hex after "0x", zero-padded up to min_digits but never cut: 2 with 4 gives 0x0002,
// 0x12345 with 4 gives 0x12345.
void AppendHex(std::string& out, uint32_t value, int min_digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char digits[8];
  int n = 0;
  // Digits are collected lowest first and written back in reverse; the do-while gives one '0' for
  // a value of zero.
  do {
    digits[n++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (n < min_digits) digits[n++] = '0';
  out += "0x";
  while (n > 0) out += digits[--n];
}

void AppendLine(std::string& out, uint64_t time_ms, const InputRecord& record) {
  AppendDecimal(out, time_ms);
  // Any type other than kInputMouse is printed as a key record.
  if (record.type == kInputMouse) {
    out += " mouse ";
    AppendDecimal(out, record.mouse.dx);
    out += ' ';
    AppendDecimal(out, record.mouse.dy);
    out += ' ';
    AppendDecimal(out, record.mouse.wheel);
    out += ' ';
    AppendHex(out, record.mouse.flags, 4);
  } else {
    out += " key ";
    AppendDecimal(out, record.key.vk);
    out += ' ';
    AppendHex(out, record.key.scan, 2);
    out += ' ';
    AppendHex(out, record.key.flags, 4);
  }
}

}  // namespace

std::string RecordLine(uint64_t time_ms, const InputRecord& record) {
  std::string line;
  AppendLine(line, time_ms, record);
  return line;
}

void RecordPrinter::Send(const InputRecord& record) {
  if (printed_ >= max_records_) return;
  // The record that reaches the limit is still printed; with a limit of 3, the third requests the
  // stop and a fourth is dropped.
  if (++printed_ == max_records_) stop_.request_stop();
  AppendLine(buffer_, clock_.UptimeMs(), record);
  buffer_ += '\n';
  if (buffer_.size() >= kFlushAt) Flush();
}

uint16_t RecordPrinter::ScanCode(uint8_t vk) { return UsScanCode(vk); }

bool RecordPrinter::Flush() {
  if (!buffer_.empty() && !failed_) {
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size() ||
        std::fflush(out_) != 0) {
      failed_ = true;
      stop_.request_stop();
    }
  }
  // The buffer is cleared even after a failure, so it never grows when writes are refused.
  buffer_.clear();
  return !failed_;
}

}  // namespace lansuo
