#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lansuo::testing {

// The program's paths are UTF-8 text; a std::filesystem::path made from a
// std::string reads it in the system's code page instead (on Windows the
// ANSI one), so the tests go through these two.
inline std::filesystem::path Utf8Path(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string Utf8String(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace lansuo::testing
