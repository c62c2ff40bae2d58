// Names from outside: the characters refused in them, what a message shows
// of them, and how Windows would compare them.
#include "base/names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/case_fold.h"

namespace lansuo {
namespace {

// Each row gives a name, whether IsPlainName accepts it, and what PrintableName shows. Every
// control character, C1 control and bidirectional mark, embedding or isolate becomes one '?',
// while neighbours of those ranges such as U+00A0, U+200D and U+206A pass untouched.
TEST(Names, HiddenCharactersAreRefusedAndPrintedAsQuestionMarks) {
  struct Case {
    const char* what;
    std::string name;
    bool plain;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {"plain", "录制.bmp", true, "录制.bmp"},
      {"letters around the ranges", "\u00A0\u00FF\u200D\u2065\u206A\u202F", true,
       "\u00A0\u00FF\u200D\u2065\u206A\u202F"},
      {"tab", "a\tb", false, "a?b"},
      {"escape", "a\x1b[2J", false, "a?[2J"},
      {"delete", "a\x7f", false, "a?"},
      {"first C1", "a\u0080b", false, "a?b"},
      {"next line", "a\u0085b", false, "a?b"},
      {"last C1", "a\u009Fb", false, "a?b"},
      {"left-to-right mark", "a\u200Eb", false, "a?b"},
      {"right-to-left mark", "a\u200Fb", false, "a?b"},
      {"arabic letter mark", "a\u061Cb", false, "a?b"},
      {"embedding", "a\u202Ab", false, "a?b"},
      {"right-to-left override", "evil\u202Egnp.exe", false, "evil?gnp.exe"},
      {"isolate", "a\u2066b", false, "a?b"},
      {"pop isolate", "a\u2069b", false, "a?b"},
      {"no UTF-8", "a\xFF\xC2", true, "a??"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPlainName(c.name), c.plain) << c.what;
    EXPECT_EQ(PrintableName(c.name), c.printed) << c.what;
  }
}

// The empty name, the dot names, any slash or backslash and an embedded NUL are refused, while
// dots inside a name still pass.
TEST(Names, PathsOutsideTheFolderAreRefused) {
  EXPECT_TRUE(IsPlainName("0A1B2C3D4E5F6"));
  EXPECT_TRUE(IsPlainName("a..b"));
  for (const char* bad : {"", ".", "..", "a/b", "../x", "a\\b", "/abs"}) {
    EXPECT_FALSE(IsPlainName(bad)) << bad;
  }
  // The explicit length keeps the NUL inside the view, since a C string would end at it.
  EXPECT_FALSE(IsPlainName(std::string_view("a\0b", 3)));
  // StaysInFolder is looser than IsPlainName: it refuses separators, ".." and NUL but lets hidden
  // characters through.
  EXPECT_FALSE(StaysInFolder(std::string_view("a\0b", 3)));
  EXPECT_FALSE(StaysInFolder("a/b"));
  EXPECT_FALSE(StaysInFolder(".."));
  EXPECT_TRUE(StaysInFolder("a\u202Eb"));  // not plain, but inside its folder
}

// One code point always folds to one. ß stays because its full fold is two letters, while ẞ folds
// to ß, ς to σ, and the Kelvin sign to k. İ is kept, and Cherokee folds toward its capitals.
TEST(CaseFold, FoldsOneCodePointToOneAsWindowsComparesNames) {
  const std::vector<std::pair<uint32_t, uint32_t>> folds = {
      {'A', 'a'},       {'z', 'z'},       {0xC4, 0xE4},      {0xDF, 0xDF},     // Ä, ß kept
      {0x1E9E, 0xDF},   {0x3A3, 0x3C3},   {0x3C2, 0x3C3},    {0x416, 0x436},   // ẞ, Σ, ς, Ж
      {0x100, 0x101},   {0x101, 0x101},   {0x12E, 0x12F},    {0x130, 0x130},   // Ā, ā, Į, İ
      {0x1C4, 0x1C6},   {0x1C5, 0x1C6},   {0x212A, 'k'},     {0x2126, 0x3C9},  // Ǆ ǅ, K, Ω
      {0xFF21, 0xFF41}, {0x10400, 0x10428}, {0x1E921, 0x1E943}, {0x13F8, 0x13F0},
      {0xAB70, 0x13A0}, {0x4E2D, 0x4E2D}, {0x1F88, 0x1F80},  {0x10FFFF, 0x10FFFF},
  };
  // std::hex makes a failing code point print in hexadecimal.
  for (const auto& [from, to] : folds) EXPECT_EQ(SimpleCaseFold(from), to) << std::hex << from;
  EXPECT_EQ(CaseFolded("Pic/ÄÖÜ-Straße.BMP"), "pic/äöü-straße.bmp");
  // CaseFolded keeps bytes that are not UTF-8 as they are and still folds the letters around them.
  EXPECT_EQ(CaseFolded("a\xFF" "B"), "a\xFF" "b");
}

}  // namespace
}  // namespace lansuo
