#include "base/integers.h"

#include <gtest/gtest.h>

#include "base/names.h"

namespace lansuo {
namespace {

TEST(ReadInt, LeadingDigitsWithOptionalSign) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"", 0},         {"abc", 0},          {"1.5", 1},           {"  42", 42},
      {"-12", -12},    {"+7", 7},           {"12abc", 12},        {"- 5", 0},
      {"0025", 25},    {"\t-3x", -3},       {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},           {"2147483648", INT32_MAX},
      {"99999999999999999999", INT32_MAX},  {"-99999999999999999999", INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadInt(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(ReadInt64("99999999999"), 99999999999LL);
  EXPECT_EQ(ReadInt64("-99999999999999999999"), INT64_MIN);
}

TEST(IsPlainName, RefusesWhatWouldLeaveTheFolder) {
  EXPECT_TRUE(IsPlainName("0A1B2C3D4E5F6"));
  EXPECT_TRUE(IsPlainName("录制.bmp"));
  EXPECT_TRUE(IsPlainName("a..b"));
  for (const char* bad : {"", ".", "..", "a/b", "../x", "a\\b", "/abs"}) {
    EXPECT_FALSE(IsPlainName(bad)) << bad;
  }
  EXPECT_FALSE(IsPlainName(std::string_view("a\0b", 3)));
}

}  // namespace
}  // namespace lansuo
