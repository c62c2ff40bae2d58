/*
 * Splits script plaintext into lines and lines into a code and parameters, and joins them back,
 * always by PieceWalker's rule. SplitLines and SplitLine store views into the given text, which
 * must outlive them. ReadFields keeps the parameters as one view, which LineFields::Param walks
 * anew on each call.
 */
#include "script/lines.h"

namespace lansuo {
namespace {

// PieceWalker's pieces, all stored.
std::vector<std::string_view> SplitBy(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  PieceWalker walker(text, separator);
  for (std::string_view piece; walker.Next(piece);) pieces.push_back(piece);
  return pieces;
}

}  // namespace

LineFields ReadFields(std::string_view line) {
  LineFields fields;
  PieceWalker walker(line, kFieldSeparator);
  if (!walker.Next(fields.code)) return fields;
  // offset() is clamped to the line's size, so for "123," params is empty and has_params false, as
  // for "123"; for "123,a" params is "a".
  fields.params = line.substr(walker.offset());
  fields.has_params = walker.offset() < line.size();
  return fields;
}

std::string_view LineFields::Param(size_t index) const {
  if (!has_params) return {};
  PieceWalker walker(params, kFieldSeparator);
  std::string_view piece;
  // Walks index + 1 pieces and keeps the last; Param(1) of "a,,b" is the empty piece between the
  // two separators.
  for (size_t i = 0; i <= index; ++i) {
    if (!walker.Next(piece)) return {};
  }
  return piece;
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
