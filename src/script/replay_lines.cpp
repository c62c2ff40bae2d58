/*
 * Finds the name field of every replay line and either collects the names or rewrites them in
 * place. ForEachReplayLine cuts lines as PieceWalker does and passes each name's begin and end as
 * offsets into the whole plaintext, so both callers read and copy the original bytes. Names are
 * compared in UTF-8 after GbkToUtf8 and written back through Utf8ToGbk.
 */
#include "script/replay_lines.h"

#include <algorithm>

#include "base/names.h"
#include "base/text.h"
#include "script/line_codes.h"
#include "script/lines.h"

namespace lansuo {
namespace {

// Calls `each(line, name_begin, name_end)` for every replay line: the name
// field's place within the plaintext.
template <typename Each>
void ForEachReplayLine(std::string_view plaintext, Each each) {
  size_t start = 0;
  while (start < plaintext.size()) {
    size_t end = plaintext.find(kLineSeparator, start);
    if (end == std::string_view::npos) end = plaintext.size();
    const std::string_view line = plaintext.substr(start, end - start);
    const size_t comma = line.find(kFieldSeparator);
    // A line without any field separator has no name field and is skipped.
    if (comma != std::string_view::npos && LineCodeOf(line.substr(0, comma)) == LineCode::kReplay) {
      size_t name_end = line.find(kFieldSeparator, comma + 1);
      if (name_end == std::string_view::npos) name_end = line.size();
      each(start + comma + 1, start + name_end);
    }
    start = end + 1;
  }
}

}  // namespace

std::vector<std::string> ReplayedRecordings(std::string_view plaintext) {
  std::vector<std::string> names;
  ForEachReplayLine(plaintext, [&](size_t begin, size_t end) {
    std::string name = GbkToUtf8(plaintext.substr(begin, end - begin));
    if (IsPlainName(name) && std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(std::move(name));
    }
  });
  return names;
}

std::string RenameReplayedRecordings(std::string_view plaintext,
                                     const std::map<std::string, std::string>& renamed) {
  std::string out;
  size_t copied = 0;
  ForEachReplayLine(plaintext, [&](size_t begin, size_t end) {
    const auto found = renamed.find(GbkToUtf8(plaintext.substr(begin, end - begin)));
    if (found == renamed.end()) return;
    // Offsets arrive in increasing order, so the bytes since the last renamed name are copied once
    // each and `copied` only moves forward.
    out.append(plaintext.substr(copied, begin - copied));
    out += Utf8ToGbk(found->second);
    copied = end;
  });
  out.append(plaintext.substr(copied));
  return out;
}

}  // namespace lansuo
