#pragma once

#include <string>
#include <string_view>

namespace lansuo {

// Conversions between GBK (code page 936, the text of stored scripts) and
// Unicode. Bytes that do not convert never stop a conversion: each becomes
// U+FFFD going to Unicode, and "?" going to GBK.
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);
std::u16string GbkToUtf16(std::string_view gbk);
std::string Utf16ToUtf8(std::u16string_view utf16);

// The GBK text as UTF-16 units followed by the terminating 0 unit, the form
// every wide-character system call takes. An empty text gives an empty result.
std::u16string ToWideText(std::string_view gbk);

}  // namespace lansuo
