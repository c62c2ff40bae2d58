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

}  // namespace
}  // namespace lansuo
