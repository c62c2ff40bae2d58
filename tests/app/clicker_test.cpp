#include "app/clicker.h"

#include <gtest/gtest.h>

namespace lansuo::app {
namespace {

TEST(ReadClickInterval, WholeMillisecondsFromTheBox) {
  const struct {
    const char* text;
    int32_t ms;
  } cases[] = {
      {"0.1", 0}, {"", 0},      {"abc", 0},   {"1.9", 1},          {" 25", 25},
      {"25ms", 25}, {"３０", 30}, {"－５", -5}, {"\xE3\x80\x80" "7", 7}, {"99999999999", INT32_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadClickInterval(c.text), c.ms) << c.text;
}

}  // namespace
}  // namespace lansuo::app
