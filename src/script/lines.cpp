#include "script/lines.h"

namespace lansuo {

std::vector<std::string_view> SplitBy(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

std::vector<std::string_view> SplitLines(std::string_view plaintext) {
  return SplitBy(plaintext, kLineSeparator);
}

ScriptLine SplitLine(std::string_view line) {
  ScriptLine result;
  std::vector<std::string_view> fields = SplitBy(line, kFieldSeparator);
  if (fields.empty()) return result;
  result.code = fields.front();
  result.params.assign(fields.begin() + 1, fields.end());
  return result;
}

std::string JoinLine(std::string_view code, const std::vector<std::string>& params) {
  std::string line(code);
  for (const std::string& p : params) {
    line += kFieldSeparator;
    line += p;
  }
  return line;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += kLineSeparator;
    text += lines[i];
  }
  return text;
}

}  // namespace lansuo
