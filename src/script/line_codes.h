#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lansuo {

// Every line code of the script format, named once. A line is its code, then
// "," and its fields; the code is always three decimal digits.
enum class LineCode : uint8_t {
  kNone,  // any text that is none of the codes below: the line does nothing
  kMoveTo,
  kLeftDown,
  kLeftUp,
  kRightDown,
  kRightUp,
  kLeftClick,
  kRightClick,
  kWheelForward,
  kWheelBackward,
  kKeyboardDown,
  kKeyboardUp,
  kKeyboardPress,
  kWait,
  kReplay,
  kLoop,
  kFindPicture,
};

struct LineCodeEntry {
  LineCode code;
  std::string_view text;
  int fields;  // the most fields a line of this code reads; missing ones read as empty
};

inline constexpr LineCodeEntry kLineCodes[] = {
    {LineCode::kMoveTo, "124", 2},         // x, y
    {LineCode::kLeftDown, "125", 0},
    {LineCode::kLeftUp, "126", 0},
    {LineCode::kRightDown, "127", 0},
    {LineCode::kRightUp, "128", 0},
    {LineCode::kLeftClick, "133", 0},
    {LineCode::kRightClick, "134", 0},
    {LineCode::kWheelForward, "131", 0},
    {LineCode::kWheelBackward, "132", 0},
    {LineCode::kKeyboardDown, "101", 1},   // virtual-key code
    {LineCode::kKeyboardUp, "102", 1},
    {LineCode::kKeyboardPress, "103", 1},
    // A recording's wait reads milliseconds; a macro's reads seconds and a
    // random part in seconds.
    {LineCode::kWait, "160", 2},
    {LineCode::kReplay, "777", 4},         // recording name, count, random wait bounds
    {LineCode::kLoop, "001", 1},           // count
    {LineCode::kFindPicture, "150", 6},    // picture, accuracy, attempts, wait, action, until found
};

constexpr const LineCodeEntry& EntryOf(LineCode code) {
  for (const LineCodeEntry& entry : kLineCodes) {
    if (entry.code == code) return entry;
  }
  return kLineCodes[0];  // never reached for a named code
}

// The text a writer puts at the start of a line of `code`.
constexpr std::string_view TextOf(LineCode code) { return EntryOf(code).text; }

namespace line_codes_detail {

// The code of each three-digit text, indexed by the digits' value: a line is
// told by one table look-up, not by comparing texts.
inline constexpr std::array<LineCode, 1000> kByDigits = [] {
  std::array<LineCode, 1000> table{};
  for (const LineCodeEntry& entry : kLineCodes) {
    table[static_cast<size_t>((entry.text[0] - '0') * 100 + (entry.text[1] - '0') * 10 +
                              (entry.text[2] - '0'))] = entry.code;
  }
  return table;
}();

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace line_codes_detail

// The code a line starts with: exactly one of the texts above ("1" is no
// code, "001" is the loop), else kNone.
constexpr LineCode LineCodeOf(std::string_view text) {
  using line_codes_detail::IsDigit;
  if (text.size() != 3 || !IsDigit(text[0]) || !IsDigit(text[1]) || !IsDigit(text[2])) {
    return LineCode::kNone;
  }
  return line_codes_detail::kByDigits[static_cast<size_t>(
      (text[0] - '0') * 100 + (text[1] - '0') * 10 + (text[2] - '0'))];
}

}  // namespace lansuo
