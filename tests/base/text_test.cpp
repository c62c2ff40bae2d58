#include "base/text.h"

#include <gtest/gtest.h>

namespace lansuo {
namespace {

// "/录制脚本" in GBK.
const std::string kGbkFolder = "\x2f\xc2\xbc\xd6\xc6\xbd\xc5\xb1\xbe";

TEST(Text, ChineseRoundTrip) {
  EXPECT_EQ(GbkToUtf8(kGbkFolder), "/录制脚本");
  EXPECT_EQ(Utf8ToGbk("/录制脚本"), kGbkFolder);
  EXPECT_EQ(GbkToUtf16(kGbkFolder), u"/录制脚本");
  EXPECT_EQ(Utf16ToUtf8(u"岚梭脚本.l"), "岚梭脚本.l");
  EXPECT_EQ(GbkToUtf8(""), "");
  EXPECT_EQ(GbkToUtf8("124,640,360|160,1520"), "124,640,360|160,1520");
}

TEST(Text, ToWideTextAddsTheTerminator) {
  std::u16string wide = ToWideText(kGbkFolder);
  ASSERT_EQ(wide.size(), 6u) << "5 characters and the terminator";
  EXPECT_EQ(wide.size() * sizeof(char16_t), 12u);
  EXPECT_EQ(wide.back(), u'\0');
  EXPECT_EQ(wide.substr(0, 5), u"/录制脚本");
  EXPECT_TRUE(ToWideText("").empty());
}

TEST(Text, DamagedBytesAreReplacedNotFatal) {
  // A lone lead byte at the end, an invalid pair in the middle, a NUL byte.
  EXPECT_EQ(GbkToUtf8("ab\xc2"), "ab\xEF\xBF\xBD");
  EXPECT_EQ(GbkToUtf16("a\xff\xff" "b"), u"a\uFFFD\uFFFDb");
  EXPECT_EQ(GbkToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
  // Invalid UTF-8 and a character GBK lacks.
  EXPECT_EQ(Utf8ToGbk("a\xC3" "b"), "a?b");
  EXPECT_EQ(Utf8ToGbk("x\xF0\x9F\x98\x80y"), "x?y");
  // Every byte pair at all: never a crash, never an empty result.
  for (int hi = 0x80; hi < 0x100; ++hi) {
    for (int lo = 0; lo < 0x100; lo += 3) {
      std::string s{static_cast<char>(hi), static_cast<char>(lo)};
      EXPECT_FALSE(GbkToUtf8(s).empty());
    }
  }
}

// The GBK rules, byte for byte the same on every build: each byte that
// starts no GBK character becomes one U+FFFD and the next byte is read
// afresh, the user-defined areas included (Windows' own conversion would
// give private-use characters or "?" there).
TEST(Text, GbkDecodingTable) {
  struct Case {
    std::string gbk, utf8;
  };
  const Case cases[] = {
      {"\xc2\xbc\xd6\xc6", "录制"},
      {"\x80", "€"},                                    // the euro sign, a single byte
      {"\xa1\xa1\xa1\xaa", "\xe3\x80\x80—"},            // ideographic space, dash
      {"\x81\x40\xfe\x4f", "丂\xef\xa8\xa9"},           // first and last of the extension
      {"\xff", "\xef\xbf\xbd"},                         // never a lead byte
      {"\x81", "\xef\xbf\xbd"},                         // a lead byte at the end
      {"\x81\x7f", "\xef\xbf\xbd\x7f"},                 // no trail byte: read afresh
      {"\x81\x20z", "\xef\xbf\xbd z"},
      {"\xaa\xa1", "\xef\xbf\xbd\xef\xbf\xbd"},         // user-defined area
      {"\xf8\xa1\xb0\xa1", "\xef\xbf\xbd“\xef\xbf\xbd"},  // user-defined: its trail starts a pair
      {"\xa2\xa0", "\xef\xbf\xbd\xef\xbf\xbd"},         // unassigned in a symbol row
      {"\xa1\xff", "\xef\xbf\xbd\xef\xbf\xbd"},
      {std::string("\xb0\0\xa1", 3), std::string("\xef\xbf\xbd\0\xef\xbf\xbd", 7)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << testing::PrintToString(c.gbk);
    EXPECT_EQ(Utf16ToUtf8(GbkToUtf16(c.gbk)), c.utf8) << testing::PrintToString(c.gbk);
  }
}

TEST(Text, GbkEncodingTable) {
  struct Case {
    std::string utf8, gbk;
  };
  const Case cases[] = {
      {"岚梭脚本", "\xe1\xb0\xcb\xf3\xbd\xc5\xb1\xbe"},
      {"€", "\x80"},
      {"\xe3\x80\x80", "\xa1\xa1"},
      {"\xee\x80\x80", "?"},            // private use: no GBK character
      {"\xc3\xa9", "\xa8\xa6"},         // é, of the pinyin row
      {"한", "?"},                      // no Hangul in GBK
      {"\xc2\xb7", "\xa1\xa4"},         // middle dot
      {"\xc0\x80", "?"},                // an overlong form
      {"\xed\xa0\x80", "?"},            // a surrogate
      {"\xf4\x90\x80\x80", "?"},        // beyond U+10FFFF
      {"\xe5\xb2", "??"},               // cut short
      {"\xe5\xb2x", "??x"},
      {"\x80\x80", "??"},               // continuation bytes alone
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk) << testing::PrintToString(c.utf8);
  }
  // Lone surrogates in UTF-16.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(u"a") + char16_t{0xD800} + u"b"), "a\xef\xbf\xbd" "b");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t{0xDC00})), "\xef\xbf\xbd");
  EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xf0\x9f\x98\x80");
}

}  // namespace
}  // namespace lansuo
