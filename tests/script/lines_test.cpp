#include "script/lines.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/integers.h"
#include "base/text.h"
#include "script/cipher.h"
#include "script/replay_lines.h"
#include "script/script_file.h"
#include "support/temp_dir.h"

namespace lansuo {
namespace {

using Pieces = std::vector<std::string_view>;

TEST(SplitLines, TheSplittingRule) {
  const struct {
    std::string_view text;
    Pieces lines;
  } cases[] = {
      {"", {}},
      {"125", {"125"}},
      {"125|126|", {"125", "126"}},
      {"125||126", {"125", "", "126"}},
      {"|125", {"", "125"}},
      {"|", {""}},
      {"||", {"", ""}},
      {"124,640,360|160,1520|125|160,95|126|160,110",
       {"124,640,360", "160,1520", "125", "160,95", "126", "160,110"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

TEST(SplitLine, CodeAndParameters) {
  const struct {
    std::string_view line;
    std::string_view code;
    Pieces params;
  } cases[] = {
      {"125", "125", {}},
      {"160,25,", "160", {"25"}},
      {"124,-12,300", "124", {"-12", "300"}},
      {"777,A,,3", "777", {"A", "", "3"}},
      {",5", "", {"5"}},
      {"", "", {}},
  };
  for (const auto& c : cases) {
    ScriptLine line = SplitLine(c.line);
    EXPECT_EQ(line.code, c.code) << c.line;
    EXPECT_EQ(line.params, c.params) << c.line;
    // The in-place reader the executor uses gives the same fields.
    LineFields fields = ReadFields(c.line);
    EXPECT_EQ(fields.code, c.code) << c.line;
    for (size_t i = 0; i <= c.params.size(); ++i) {
      EXPECT_EQ(fields.Param(i), line.Param(i)) << c.line << " parameter " << i;
    }
  }
  ScriptLine move = SplitLine("124,-12,300");
  EXPECT_EQ(ReadInt(move.Param(0)), -12);
  EXPECT_EQ(ReadInt(move.Param(1)), 300);
  EXPECT_EQ(move.Param(2), "") << "a missing parameter reads as empty";
}

TEST(JoinLines, WritersMirrorTheReaders) {
  EXPECT_EQ(JoinLine("125", {}), "125");
  EXPECT_EQ(JoinLine("124", {"640", "360"}), "124,640,360");
  EXPECT_EQ(JoinLines({}), "");
  std::vector<std::string> lines = {JoinLine("777", {"0A1B2C3D4E5F6", "2", "1", "3"}),
                                    JoinLine("160", {"5", "0"}), JoinLine("001", {"3"})};
  std::string text = JoinLines(lines);
  EXPECT_EQ(text, "777,0A1B2C3D4E5F6,2,1,3|160,5,0|001,3");
  EXPECT_EQ(SplitLines(text).size(), 3u);
}

TEST(ScriptFile, WrittenEncipheredAndReadBack) {
  testing::TempDir dir;
  std::string plaintext = "124,640,360|160,1520|125|160,95|126|160,110";
  ASSERT_TRUE(WriteScriptFile(dir / "a.l", plaintext));
  std::string raw;
  ASSERT_TRUE(TryReadWholeFile(dir / "a.l", raw));
  EXPECT_EQ(raw, FileCipher(plaintext, kDefaultScriptKey));
  EXPECT_EQ(ReadScriptFile(dir / "a.l"), plaintext);
  EXPECT_EQ(ReadScriptFile(dir / "missing.l"), "");
}

}  // namespace
}  // namespace lansuo

namespace lansuo {
namespace {

// The recordings a macro's replay lines name, and the rename that follows a
// recording imported under a fresh name: only the name field of replay lines
// changes, every other byte stays.
TEST(ReplayLines, NamesAndRenamesOnlyTheReplayLinesRecordingField) {
  const std::string plain = Utf8ToGbk(
      "777,R1,1,0,0|7770,R1,1|150,R1,95,1|777,录制,2|777|777,,1|777,../x,1|777,R1|R1,777|");
  EXPECT_EQ(ReplayedRecordings(plain), (std::vector<std::string>{"R1", "录制"}));
  EXPECT_EQ(RenameReplayedRecordings(plain, {{"R1", "0123456789ABC"}, {"录制", "X"}}),
            Utf8ToGbk("777,0123456789ABC,1,0,0|7770,R1,1|150,R1,95,1|777,X,2|777|777,,1|"
                      "777,../x,1|777,0123456789ABC|R1,777|"));
  EXPECT_EQ(RenameReplayedRecordings(plain, {}), plain);
  EXPECT_TRUE(ReplayedRecordings("").empty());
}

}  // namespace
}  // namespace lansuo
