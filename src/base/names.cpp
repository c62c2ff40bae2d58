/*
 * Checks and cleans names from outside before they join a path or a message, decoding UTF-8 with
 * DecodeUtf8At.
 */
#include "base/names.h"

#include "base/utf8.h"

namespace lansuo {

bool IsHiddenCharacter(uint32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool HasHiddenCharacter(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    uint32_t code = 0;
    const size_t length = DecodeUtf8At(text, i, code);
    // A byte that starts no UTF-8 sequence gives length 0 and is stepped over by itself.
    if (length == 0) {
      ++i;
      continue;
    }
    if (IsHiddenCharacter(code)) return true;
    i += length;
  }
  return false;
}

bool StaysInFolder(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length of 3 keeps the NUL byte in the set; a plain C string would end before it.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool IsPlainName(std::string_view name) {
  return StaysInFolder(name) && !HasHiddenCharacter(name);
}

std::string PrintableName(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint32_t code = 0;
    const size_t length = DecodeUtf8At(text, i, code);
    // Each undecodable byte becomes its own "?", while a hidden character of several bytes becomes
    // a single one.
    if (length == 0 || IsHiddenCharacter(code)) {
      out += '?';
      i += length == 0 ? 1 : length;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace lansuo
