#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lansuo {

// WriteFileAtomic's temporary files are ".lansuo-tmp-XXXXXX", six letters or
// digits after the prefix, in the folder of the file they will replace. The
// name does not grow with that file's: a name as long as the system allows
// (255 bytes) can still be written, and no file a user plausibly names (a
// picture "x.tmp-a1b2c3", say) is ever taken for one of ours.
inline constexpr std::string_view kTemporaryPrefix = ".lansuo-tmp-";
inline constexpr size_t kTemporarySuffixLength = 6;

inline bool IsTemporaryName(std::string_view name) {
  if (name.size() != kTemporaryPrefix.size() + kTemporarySuffixLength ||
      name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) {
    return false;
  }
  for (char c : name.substr(kTemporaryPrefix.size())) {
    bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return true;
}

// The folder part of `path` with its "/" ("" for a name alone), where the
// temporary file for `path` goes.
inline std::string TemporaryFolderPart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace lansuo
