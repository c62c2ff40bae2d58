#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lansuo {

// Script plaintext: lines joined by "|", fields by ","; field 1 is the code.
inline constexpr char kLineSeparator = '|';
inline constexpr char kFieldSeparator = ',';

// The one splitting rule of both levels, one piece at a time and storing
// nothing: cut at every separator, keep empty pieces between two separators,
// drop an empty last piece; empty input gives no pieces. For scripts of any
// size, whose every "|" would otherwise cost a stored piece.
class PieceWalker {
 public:
  PieceWalker(std::string_view text, char separator) : text_(text), separator_(separator) {}

  // The next piece; false when there is none left.
  bool Next(std::string_view& piece) {
    if (at_ >= text_.size()) return false;
    size_t end = text_.find(separator_, at_);
    if (end == std::string_view::npos) end = text_.size();
    piece = text_.substr(at_, end - at_);
    at_ = end + 1;
    return true;
  }

  // Where the next piece starts: the text before it holds exactly the pieces
  // already walked.
  size_t offset() const { return at_ < text_.size() ? at_ : text_.size(); }

 private:
  std::string_view text_;
  char separator_;
  size_t at_ = 0;
};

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

// A line read in place: its code, and its parameters found on demand, so a
// line of a million "," costs nothing to read.
struct LineFields {
  std::string_view code;
  std::string_view params;  // everything after the code's ","
  bool has_params = false;

  // The parameter at `index`, or empty text when the line has fewer.
  std::string_view Param(size_t index) const;
};
LineFields ReadFields(std::string_view line);

// The writers' side: code, then "," and the parameters joined by ","; a line
// without parameters is the bare code.
std::string JoinLine(std::string_view code, const std::vector<std::string>& params);
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace lansuo
