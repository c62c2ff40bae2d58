/*
 * Decodes one UTF-8 code point at an offset and encodes a code point back into UTF-8. The decoder
 * returns the sequence length, or 0 for any ill-formed sequence, so a caller steps by the result
 * and treats 0 as an error.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lansuo {

// The code point that starts at s[i] and its length in bytes; 0 when the
// bytes there are no well-formed UTF-8 (overlong forms, surrogates and
// values above U+10FFFF included).
inline size_t DecodeUtf8At(std::string_view s, size_t i, uint32_t& code) {
  const auto c = static_cast<unsigned char>(s[i]);
  size_t length;
  if (c < 0x80) {
    code = c;
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
    code = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    code = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    code = c & 0x07;
  } else {
    // Lead bytes 0x80..0xC1 and 0xF5..0xFF land here: stray continuation bytes, leads that could
    // only start overlong two-byte forms, or leads of values above U+10FFFF.
    return 0;
  }
  if (i + length > s.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    code = (code << 6) | (d & 0x3F);
  }
  // Two-byte forms need no overlong test because their leads start at 0xC2; E0 80 80 decodes to 0
  // (below 0x800) and F4 90 80 80 to 0x110000, and both are refused.
  if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10FFFF ||
      (code >= 0xD800 && code <= 0xDFFF)) {
    return 0;
  }
  return length;
}

inline void AppendUtf8(uint32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace lansuo
