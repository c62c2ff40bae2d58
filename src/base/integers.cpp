/*
 * Reads numbers from text and writes milliseconds as seconds. ReadInt and ReadInt64 share the
 * saturating ReadSaturated. ReadUnsigned accepts digits only. ReadDecimal scans its lenient form
 * by hand and hands only the digit span to std::from_chars, while ReadWrittenDecimal gives the
 * whole text to from_chars as it is.
 */
#include "base/integers.h"

#include <charconv>
#include <limits>

namespace lansuo {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

template <typename Int>
Int ReadSaturated(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                             text[i] == '\r' || text[i] == '\v' || text[i] == '\f')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate toward the sign's side so INT_MIN itself is representable.
  constexpr Int kMax = std::numeric_limits<Int>::max();
  constexpr Int kMin = std::numeric_limits<Int>::min();
  Int value = 0;
  // Stops at the first non-digit and ignores what follows; text with no digits leaves 0.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    Int digit = static_cast<Int>(text[i] - '0');
    if (negative) {
      // Overflow is checked before multiplying. For int32 "-2147483648", at the last digit value
      // is -214748364 and (kMin + 8) / 10 is also -214748364, so it goes on to exactly kMin. For
      // "2147483648", 214748364 > (kMax - 8) / 10 = 214748363, so kMax is returned at once and
      // further digits go unread.
      if (value < (kMin + digit) / 10) return kMin;
      value = static_cast<Int>(value * 10 - digit);
    } else {
      if (value > (kMax - digit) / 10) return kMax;
      value = static_cast<Int>(value * 10 + digit);
    }
  }
  return value;
}

}  // namespace

int32_t ReadInt(std::string_view text) { return ReadSaturated<int32_t>(text); }
int64_t ReadInt64(std::string_view text) { return ReadSaturated<int64_t>(text); }

std::optional<uint64_t> ReadUnsigned(std::string_view text) {
  // A uint64 has at most 20 digits, so longer text, leading zeros included, is refused before any
  // arithmetic.
  if (text.empty() || text.size() > 20) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    const auto digit = static_cast<uint64_t>(c - '0');
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

double ReadDecimal(std::string_view text) {
  size_t i = text.find_first_not_of(" \t\r\n\v\f");
  if (i == std::string_view::npos) return 0.0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  // digits [ "." digits ], at least one digit; no exponent.
  const size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  size_t digits = i - start;
  if (i < text.size() && text[i] == '.') {
    const size_t fraction = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    digits += i - fraction;
  }
  if (digits == 0) return 0.0;
  double value = 0.0;
  // The sign was taken off above and only the scanned span goes to from_chars, so "+" is accepted
  // and "1e5" ends at "1".
  const auto result =
      std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::fixed);
  if (result.ec == std::errc::result_out_of_range) {
    // Only a number of hundreds of digits gets here.
    value = std::numeric_limits<double>::max();
  } else if (result.ec != std::errc()) {
    return 0.0;
  }
  return negative ? -value : value;
}

std::optional<double> ReadWrittenDecimal(std::string_view text, size_t* length) {
  double value = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc()) return std::nullopt;
  // `length` is written only on success, counted from the start of `text`.
  if (length) *length = static_cast<size_t>(result.ptr - text.data());
  return value;
}

std::string MillisecondsAsSeconds(int64_t ms) {
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 == 0) return text;
  // Adding 1000 keeps the fraction's leading zeros: 2500 ms gives "500", trimmed to "5", so "2.5";
  // 5 ms gives "1005", so "005" and "0.005".
  std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
  while (fraction.back() == '0') fraction.pop_back();
  return text + "." + fraction;
}

}  // namespace lansuo
