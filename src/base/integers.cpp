#include "base/integers.h"

#include <limits>

namespace lansuo {
namespace {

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
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    Int digit = static_cast<Int>(text[i] - '0');
    if (negative) {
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

}  // namespace lansuo
