// The hotkey as the user names it, and as the data folder remembers it.
#include "platform/hotkey_chord.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <functional>

#include "base/files.h"
#include "base/folders.h"
#include "base/settings.h"
#include "support/temp_dir.h"

namespace lansuo {
namespace {

using testing::TempDir;

// An empty chord equals F8, the default. Each name must parse back to the same chord, which checks
// that HotkeyName and ParseHotkey agree.
TEST(ParseHotkey, KeyTableNamesWithModifiers) {
  const struct {
    const char* text;
    HotkeyChord chord;
    const char* name;  // as HotkeyName gives it back
  } good[] = {
      {"F8", {}, "F8"},
      {"F9", {.vk = 0x78}, "F9"},
      {"f12", {.vk = 0x7B}, "F12"},
      {"F1", {.vk = 0x70}, "F1"},
      {"F24", {.vk = 0x87}, "F24"},
      {"Pause", {.vk = 0x13}, "Pause"},
      {"scrolllock", {.vk = 0x91}, "ScrollLock"},
      {"PageDown", {.vk = 0x22}, "PageDown"},
      {"a", {.vk = 'A'}, "A"},
      {"7", {.vk = '7'}, "7"},
      {"Ctrl+Alt+F8", {.ctrl = true, .alt = true}, "Ctrl+Alt+F8"},
      {"shift+ctrl+F9", {.vk = 0x78, .ctrl = true, .shift = true}, "Ctrl+Shift+F9"},
      {"Alt+Z", {.vk = 'Z', .alt = true}, "Alt+Z"},
  };
  for (const auto& c : good) {
    SCOPED_TRACE(c.text);
    const auto chord = ParseHotkey(c.text);
    ASSERT_TRUE(chord);
    EXPECT_EQ(*chord, c.chord);
    EXPECT_EQ(HotkeyName(*chord), c.name);
    EXPECT_EQ(ParseHotkey(HotkeyName(*chord)), chord) << "the name reads back";
  }
  // These are rejected: padding spaces, F0, F25, a leading zero, trailing characters, modifiers
  // alone, stray or doubled "+", Win, "-" as a separator, two letters, non-ASCII text and Num5.
  for (const char* bad : {"", "F0", "F25", "F08", "F8x", "Ctrl", "Ctrl+", "+F8", "Ctrl+Ctrl+F8",
                          "Win+F8", "Ctrl-F8", " F8", "F8 ", "AB", "é", "Ctrl+Alt+Shift+",
                          "Shift", "Num5"}) {
    EXPECT_FALSE(ParseHotkey(bad)) << bad;
  }
  // A length of 3 puts a NUL inside the view, so the parser must use the view's length rather than
  // stop at the NUL.
  EXPECT_FALSE(ParseHotkey(std::string_view("F8\0", 3)));
}

TEST(ChordModifiers, EitherSideAndTheGenericCodeCountOnlyWhenInTheChord) {
  const HotkeyChord chord = *ParseHotkey("Ctrl+Alt+F9");
  // For Ctrl+Alt+F9, every code listed first counts as a modifier of the chord. The second list
  // does not, including the chord's own key and 0.
  for (int vk : {0x11, 0xA2, 0xA3, 0x12, 0xA4, 0xA5}) EXPECT_TRUE(IsChordModifier(chord, vk)) << vk;
  for (int vk : {0x10, 0xA0, 0xA1, 0x78, 0x5B, 0}) EXPECT_FALSE(IsChordModifier(chord, vk)) << vk;
  // The default chord has no modifiers, so no modifier code counts for it.
  EXPECT_FALSE(IsChordModifier(kDefaultHotkey, 0xA2));
}

// Each test gets its own temporary folder, and SetUp creates the data folder inside it. Settings
// are written through WriteFileAtomic, so each write replaces the whole file.
struct RememberedHotkeyTest : ::testing::Test {
  TempDir dir;
  std::string root = dir / "soft_data";
  std::string warning;

  void SetUp() override { CreateFolderPath(root); }
  void WriteSettingsText(const std::string& text) {
    ASSERT_TRUE(WriteFileAtomic(SettingsPath(root), text));
  }
};

// A missing file, a missing folder and a file without a hotkey entry all give the default without
// a warning.
TEST_F(RememberedHotkeyTest, NothingRememberedIsF8WithoutAWord) {
  EXPECT_EQ(RememberedHotkey(root, &warning), kDefaultHotkey);
  EXPECT_EQ(RememberedHotkey(dir / "no such folder", &warning), kDefaultHotkey);
  WriteSettingsText("# only a comment\n\nother = 1\n");
  EXPECT_EQ(RememberedHotkey(root, &warning), kDefaultHotkey);
  EXPECT_EQ(warning, "");
}

TEST_F(RememberedHotkeyTest, RoundTripKeepsTheOtherSettings) {
  // A leading UTF-8 byte order mark and CRLF line ends must not stop the value from being read.
  WriteSettingsText("\xEF\xBB\xBFhotkey = F11\r\n");  // as an editor may leave it
  EXPECT_EQ(RememberedHotkey(root, &warning), *ParseHotkey("F11"));
  WriteSettingsText("other=keep me\r\n");
  // The hotkey is stored under its canonical name "Ctrl+Alt+F9", not as typed, and the unrelated
  // "other" entry is kept.
  ASSERT_TRUE(RememberHotkey(root, *ParseHotkey("ctrl+alt+f9")));
  EXPECT_EQ(RememberedHotkey(root, &warning), *ParseHotkey("Ctrl+Alt+F9"));
  EXPECT_EQ(warning, "");
  const SettingsRead read = ReadSettings(root);
  EXPECT_EQ(read.values, (Settings{{"hotkey", "Ctrl+Alt+F9"}, {"other", "keep me"}}));
  ASSERT_TRUE(RememberHotkey(root, *ParseHotkey("Pause")));
  EXPECT_EQ(RememberedHotkey(root, &warning), *ParseHotkey("Pause"));
  // Remembering again replaces the hotkey entry instead of adding a second one, so there are still
  // two entries.
  EXPECT_EQ(ReadSettings(root).values.size(), 2u);
}

// Each damaged file gives the default and a single-line warning. The warning names the settings
// path, the reason and "the hotkey is F8".
TEST_F(RememberedHotkeyTest, ADamagedFileOrValueIsF8WithOneWarningNamingTheFile) {
  const struct {
    const char* name;
    std::string text;
    const char* said;
  } cases[] = {
      {"no key", "hotkey=Hyper+F8\n", "hotkey=Hyper+F8 is no key"},
      {"control characters shown as ?", "hotkey=\x1b[31mF8\n", "hotkey=?[31mF8 is no key"},
      {"a line without =", "hotkey=F9\ngarbage\n", "line 2 is not name=value"},
      {"an empty name", "=F9\n", "line 1 is not name=value"},
      {"binary", std::string("hotkey=F9\0\x01", 12), "it is not text"},
      {"too large", "hotkey=F9\n" + std::string(kMaxSettingsFileBytes, '#'), "cannot read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettingsText(c.text);
    warning.clear();
    EXPECT_EQ(RememberedHotkey(root, &warning), kDefaultHotkey);
    EXPECT_NE(warning.find(SettingsPath(root)), std::string::npos) << warning;
    EXPECT_NE(warning.find(c.said), std::string::npos) << warning;
    EXPECT_NE(warning.find("the hotkey is F8"), std::string::npos) << warning;
    EXPECT_EQ(warning.find('\n'), std::string::npos) << "one line";
  }
  // A folder where the file should be.
  RemoveFile(SettingsPath(root));
  // A folder in place of the file must give "cannot read", not be taken as an empty settings file.
  CreateFolderPath(SettingsPath(root));
  warning.clear();
  EXPECT_EQ(RememberedHotkey(root, &warning), kDefaultHotkey);
  EXPECT_NE(warning.find("cannot read"), std::string::npos) << warning;
}

#ifndef _WIN32
// What is no file at all is said too, and never waited on.
TEST_F(RememberedHotkeyTest, AFifoADeviceOrALinkLoopIsF8WithAWarning) {
  namespace fs = std::filesystem;
  // In each case the settings path exists but is not a readable regular file. The expected warning
  // quotes the path and the system's reason in parentheses.
  const std::string path = SettingsPath(root);
  const struct {
    const char* name;
    std::function<void()> make;
    const char* said;
  } cases[] = {
      // Nobody writes to it: a blind read would wait for ever.
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "not a regular file"},
      {"a link to a device", [&] { fs::create_symlink("/dev/zero", path); },
       "not a regular file"},
      {"a link loop", [&] { fs::create_symlink(kSettingsFileName, path); },
       "too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path);
    // A link whose target is its own file name resolves to itself, which gives the link loop.
    c.make();
    warning.clear();
    EXPECT_EQ(RememberedHotkey(root, &warning), kDefaultHotkey);
    EXPECT_NE(warning.find("cannot read " + path + " (" + c.said + ")"), std::string::npos)
        << warning;
    EXPECT_NE(warning.find("the hotkey is F8"), std::string::npos) << warning;
  }
  // A link to a file that is not there yet remembers nothing, silently.
  fs::remove(path);
  // A dangling link is treated like a missing file: the default comes back and no warning is
  // given.
  fs::create_symlink("elsewhere.ini", path);
  warning.clear();
  EXPECT_EQ(RememberedHotkey(root, &warning), kDefaultHotkey);
  EXPECT_EQ(warning, "");
}
#endif

TEST_F(RememberedHotkeyTest, RememberingOverADamagedFileReplacesIt) {
  WriteSettingsText("garbage\n");
  // A file that cannot be parsed does not block writing, and the write replaces it entirely, so
  // the read afterwards gives no warning.
  ASSERT_TRUE(RememberHotkey(root, *ParseHotkey("F10")));
  EXPECT_EQ(RememberedHotkey(root, &warning), *ParseHotkey("F10"));
  EXPECT_EQ(warning, "");
}

}  // namespace
}  // namespace lansuo
