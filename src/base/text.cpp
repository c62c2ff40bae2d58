/*
 * Widens GBK text to NUL-terminated UTF-16 for wide system calls.
 */
#include "base/text.h"

namespace lansuo {

std::u16string ToWideText(std::string_view gbk) {
  if (gbk.empty()) return {};
  std::u16string wide = GbkToUtf16(gbk);
  wide.push_back(u'\0');
  return wide;
}

}  // namespace lansuo
