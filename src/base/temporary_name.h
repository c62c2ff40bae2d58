#pragma once

#include <cstddef>
#include <string_view>

namespace lansuo {

// WriteFileAtomic's temporary files are "NAME.tmp-XXXXXX", six letters or
// digits after the infix, beside the file they will replace.
inline constexpr std::string_view kTemporaryInfix = ".tmp-";
inline constexpr size_t kTemporarySuffixLength = 6;

inline bool IsTemporaryName(std::string_view name) {
  size_t at = name.rfind(kTemporaryInfix);
  if (at == std::string_view::npos || at == 0) return false;
  std::string_view suffix = name.substr(at + kTemporaryInfix.size());
  if (suffix.size() != kTemporarySuffixLength) return false;
  for (char c : suffix) {
    bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return true;
}

}  // namespace lansuo
