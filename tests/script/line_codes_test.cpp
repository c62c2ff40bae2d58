#include "script/line_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace lansuo {
namespace {

// The stored texts of the codes, written out here as the format has them.
TEST(LineCodes, EachCodeHasItsStoredTextAndFields) {
  const struct {
    LineCode code;
    const char* text;
    int fields;
  } cases[] = {
      {LineCode::kMoveTo, "124", 2},       {LineCode::kLeftDown, "125", 0},
      {LineCode::kLeftUp, "126", 0},       {LineCode::kRightDown, "127", 0},
      {LineCode::kRightUp, "128", 0},      {LineCode::kLeftClick, "133", 0},
      {LineCode::kRightClick, "134", 0},   {LineCode::kWheelForward, "131", 0},
      {LineCode::kWheelBackward, "132", 0}, {LineCode::kKeyboardDown, "101", 1},
      {LineCode::kKeyboardUp, "102", 1},   {LineCode::kKeyboardPress, "103", 1},
      {LineCode::kWait, "160", 2},         {LineCode::kReplay, "777", 4},
      {LineCode::kLoop, "001", 1},         {LineCode::kFindPicture, "150", 6},
  };
  ASSERT_EQ(std::size(cases), std::size(kLineCodes)) << "a code without a case here";
  std::set<std::string> texts;
  for (const auto& c : cases) {
    EXPECT_EQ(TextOf(c.code), c.text);
    EXPECT_EQ(EntryOf(c.code).fields, c.fields) << c.text;
    EXPECT_EQ(LineCodeOf(c.text), c.code) << c.text;
    texts.insert(c.text);
  }
  EXPECT_EQ(texts.size(), std::size(cases)) << "two codes share a text";
}

TEST(LineCodes, AnythingButExactlyACodesTextIsNone) {
  for (const char* text : {"", "1", "01", "0001", "1240", "12", "000", "999", "100", "12a",
                           " 124", "124 ", "+24", "-24", "12\xb4"}) {
    EXPECT_EQ(LineCodeOf(text), LineCode::kNone) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace lansuo
