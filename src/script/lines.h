#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lansuo {

// Script plaintext: lines joined by "|", fields by ","; field 1 is the code.
inline constexpr char kLineSeparator = '|';
inline constexpr char kFieldSeparator = ',';

// The one splitting rule of both levels: cut at every separator, keep empty
// pieces between two separators, drop an empty last piece; empty input gives
// no pieces.
std::vector<std::string_view> SplitBy(std::string_view text, char separator);

std::vector<std::string_view> SplitLines(std::string_view plaintext);

struct ScriptLine {
  std::string_view code;
  std::vector<std::string_view> params;

  // The parameter at `index`, or empty text when the line has fewer.
  std::string_view Param(size_t index) const {
    return index < params.size() ? params[index] : std::string_view();
  }
};

// Code and parameters of one line. The views point into `line`.
ScriptLine SplitLine(std::string_view line);

// The writers' side: code, then "," and the parameters joined by ","; a line
// without parameters is the bare code.
std::string JoinLine(std::string_view code, const std::vector<std::string>& params);
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace lansuo
