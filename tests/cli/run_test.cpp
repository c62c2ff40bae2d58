// lansuo-cli run --dry-run, driven from outside on scripts it has never seen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <stdlib.h>

#include <cstdint>
#include <set>
#include <sstream>

#include "base/files.h"
#include "base/folders.h"
#include "base/text.h"
#include "record/anchor_file.h"
#include "record/recording.h"
#include "script/cipher.h"
#include "script/script_file.h"
#include "support/run_program.h"

namespace lansuo {
namespace {

using testing::ProgramResult;
using testing::RunProgram;
using testing::TempDir;

class RunCommand : public ::testing::Test {
 protected:
  RunCommand() {
    ::unsetenv(kScriptKeyVariable);
    CreateFolderPath(RecordingsFolder(dir.path()));
  }

  ProgramResult Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {"--data-root", dir.path()});
    return RunProgram(LANSUO_CLI, args);
  }
  std::string Recording(const std::string& name, std::string_view plaintext) {
    std::string path = RecordingsFolder(dir.path()) + "/" + name + ".l";
    EXPECT_TRUE(WriteScriptFile(path, plaintext));
    return path;
  }
  void Macro(const std::string& name, std::string_view plaintext) {
    std::string folder = MacroFolder(dir.path(), name);
    ASSERT_TRUE(CreateFolderPath(folder + "/Pic"));
    ASSERT_TRUE(WriteScriptFile(folder + "/" + kMacroScriptFileName, plaintext));
  }

  TempDir dir;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

std::vector<std::string> SplitOutput(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(RunCommand, RecordingPrintsEachRecordAtItsVirtualTime) {
  std::string file = Recording("0A1B2C3D4E5F6", "124,640,360|160,1520|125|160,95|126|160,110");
  auto r = Cli({"run", file, "--dry-run", "--loops", "2"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Each event after the gap the recorder wrote after it: the gap before it.
  EXPECT_EQ(r.out, Joined({"1520 mouse 21857 21866 0 0x8001", "1615 mouse 640 360 0 0x0002",
                           "1725 mouse 640 360 0 0x0004", "3245 mouse 21857 21866 0 0x8001",
                           "3340 mouse 640 360 0 0x0002", "3450 mouse 640 360 0 0x0004"}));
  EXPECT_EQ(r.err, "");

  auto small = Cli({"run", file, "--dry-run", "--screen-size", "800x600"});
  EXPECT_EQ(SplitOutput(small.out).front(), "1520 mouse 52494 39387 0 0x8001");
  EXPECT_EQ(SplitOutput(small.out).size(), 3u) << "one pass by default";
}

TEST_F(RunCommand, KeysAndWheelAndTheSeededHolds) {
  std::string file = Recording(
      "K", "101,163|102,163|101,65|102,300|131|132|133|103,46|134|160,-7|124,-12,300|127");
  auto a = Cli({"run", file, "--dry-run", "--seed", "7", "--loops", "20"});
  auto b = Cli({"run", file, "--dry-run", "--seed", "7", "--loops", "20"});
  auto c = Cli({"run", file, "--dry-run", "--seed", "8", "--loops", "20"});
  ASSERT_EQ(a.exit_code, 0) << a.err;
  EXPECT_EQ(a.out, b.out) << "a seed fixes every draw";
  EXPECT_NE(a.out, c.out);
  auto lines = SplitOutput(a.out);
  ASSERT_EQ(lines.size(), 20u * 13 + 2);
  auto text = [](const std::string& line) { return line.substr(line.find(' ') + 1); };
  auto time = [](const std::string& line) { return std::stoull(line.substr(0, line.find(' '))); };
  // At the end, what the run still holds goes up, the last pressed first.
  EXPECT_EQ(text(lines[260]), "mouse 0 0 0 0x0010");
  EXPECT_EQ(text(lines[261]), "key 65 0x1e 0x0002");
  EXPECT_EQ(time(lines[261]), time(lines[259]));
  EXPECT_EQ(lines[0], "0 key 17 0x1d 0x0001");
  EXPECT_EQ(lines[1], "0 key 17 0x1d 0x0003");
  EXPECT_EQ(lines[2], "0 key 65 0x1e 0x0000");
  const std::vector<std::string> rest = {
      "mouse 0 0 120 0x0800",  "mouse 0 0 -120 0x0800", "mouse 0 0 0 0x0002",
      "mouse 0 0 0 0x0004",    "key 46 0x53 0x0001",    "key 46 0x53 0x0003",
      "mouse 0 0 0 0x0008",    "mouse 0 0 0 0x0010",    "mouse -409 18222 0 0x8001",
      "mouse -12 300 0 0x0008"};
  for (size_t i = 0; i < rest.size(); ++i) EXPECT_EQ(text(lines[3 + i]), rest[i]) << i;
  for (size_t pass = 0; pass < 20; ++pass) {
    const size_t at = pass * 13;
    for (size_t down : {5u, 7u, 9u}) {  // the three holds, 25 to 33 ms each
      uint64_t hold = time(lines[at + down + 1]) - time(lines[at + down]);
      EXPECT_GE(hold, 25u);
      EXPECT_LE(hold, 33u);
    }
    if (pass > 0) {
      EXPECT_EQ(time(lines[at]), time(lines[at - 1])) << "the next pass starts at once";
    }
  }
}

TEST_F(RunCommand, MacroWaitsInSecondsAndLoopsRepeatEverythingAbove) {
  Recording("REC", "101,65|160,100");
  Macro("M", "777,REC,2,1,1|160,2,0|001,2");
  auto r = Cli({"run", "--macro", "M", "--dry-run"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The recording's key comes after its 100 ms; the replays are a second
  // apart, the wait 2 s, the loop's pause 100 ms.
  EXPECT_EQ(r.out, Joined({"100 key 65 0x1e 0x0000", "1200 key 65 0x1e 0x0000",
                           "4300 key 65 0x1e 0x0000", "5400 key 65 0x1e 0x0000",
                           "8600 key 65 0x1e 0x0000", "9700 key 65 0x1e 0x0000",
                           "12800 key 65 0x1e 0x0002"}));

  // A macro folder with a Chinese name, as the macro list shows it.
  Macro("宏一", "101,66");
  auto named = Cli({"run", "--macro", "宏一", "--dry-run", "--loops", "3"});
  EXPECT_EQ(named.out, Joined({"0 key 66 0x30 0x0000", "0 key 66 0x30 0x0000",
                               "0 key 66 0x30 0x0000", "0 key 66 0x30 0x0002"}));
}

TEST_F(RunCommand, StopAtEndsRunsThatWouldNotEnd) {
  std::string file = Recording("LONG", "125|160,0|126|160,3600000");
  auto r = Cli({"run", file, "--dry-run", "--stop-at", "1000"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "0 mouse 0 0 0 0x0002\n1000 mouse 0 0 0 0x0004\n")
      << "the button goes up at the stop";

  // Nothing to find, until found: searches until the stop.
  Macro("FIND", "150,P.bmp,1,1,1,0,1|101,65");
  auto find = Cli({"run", "--macro", "FIND", "--dry-run", "--stop-at", "60000"});
  EXPECT_EQ(find.exit_code, 0) << find.err;
  EXPECT_EQ(find.out, "");

  // Searches without a wait never advance the time: their number ends the run.
  Macro("MANY", "150,P.bmp,1,2147483647,0,0,0|101,65");
  auto many = Cli({"run", "--macro", "MANY", "--dry-run", "--stop-at", "60000"});
  EXPECT_EQ(many.exit_code, 0) << many.err;
  EXPECT_EQ(many.out, "");
  EXPECT_EQ(many.err, "lansuo-cli: the dry run stopped after 100000 picture searches\n");
}

TEST_F(RunCommand, KeyOptionReadsScriptsMadeWithAnotherKey) {
  std::string path = dir / "other.l";
  ASSERT_TRUE(WriteFileAtomic(path, FileCipher("101,65", "Other")));
  EXPECT_EQ(Cli({"run", path, "--dry-run", "--key", "Other"}).out,
            "0 key 65 0x1e 0x0000\n0 key 65 0x1e 0x0002\n");
}

// A file that deciphers to no script text (a picture given as a recording,
// or another key) is named in a warning; the run still goes on.
TEST_F(RunCommand, AFileThatIsNoScriptIsWarnedAbout) {
  std::string picture = dir / "shot.png";
  ASSERT_TRUE(WriteFileAtomic(picture, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
  auto r = Cli({"run", picture, "--dry-run", "--stop-at", "1000"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "lansuo-cli: warning: " + picture +
                       " does not decipher to script text (not a script file, or another key?)\n");

  std::string other_key = dir / "other.l";
  ASSERT_TRUE(WriteFileAtomic(other_key, FileCipher("124,1,2|160,5|125|160,5", "Other")));
  EXPECT_NE(Cli({"run", other_key, "--dry-run"}).err.find("warning"), std::string::npos);
  EXPECT_EQ(Cli({"run", other_key, "--dry-run", "--key", "Other"}).err, "");
}

TEST_F(RunCommand, MistakesAndFailures) {
  std::string file = Recording("R", "125");
  Macro("M", "125");
  const std::vector<std::vector<std::string>> usage = {
      {"run"},
      {"run", "--dry-run"},
      {"run", file, file, "--dry-run"},
      {"run", file, "--macro", "M", "--dry-run"},
      {"run", "--macro", "../M", "--dry-run"},
      {"run", "--macro", "", "--dry-run"},
      {"run", file, "--dry-run", "--loops", "0"},
      {"run", file, "--dry-run", "--loops", "-1"},
      {"run", file, "--dry-run", "--loops", "2x"},
      {"run", file, "--dry-run", "--seed", "-3"},
      {"run", file, "--dry-run", "--screen-size", "0x600"},
      {"run", file, "--dry-run", "--screen-size", "800"},
      {"run", file, "--dry-run", "--screen-size", "800x600x2"},
      {"run", file, "--dry-run", "--stop-at", "soon"},
      {"run", file, "--dry-run", "--loops"},
      {"run", file, "--dry-run", "--bogus"},
  };
  for (const auto& args : usage) {
    auto r = Cli(args);
    EXPECT_EQ(r.exit_code, 2) << ::testing::PrintToString(args);
    EXPECT_NE(r.err.find("usage:"), std::string::npos) << ::testing::PrintToString(args);
    EXPECT_EQ(r.out, "");
  }

  for (const auto& args : std::vector<std::vector<std::string>>{
           {"run", file, "--screen-size", "800x600"},
           {"run", file, "--screen", file},
           {"run", file, "--stop-at", "5"},
           {"run", file, "--explain"}}) {
    auto r = Cli(args);
    EXPECT_EQ(r.exit_code, 2) << "only a dry run takes " << args[2];
    EXPECT_NE(r.err.find("--dry-run"), std::string::npos) << r.err;
  }

  const std::vector<std::vector<std::string>> failures = {
      {"run", dir / "missing.l", "--dry-run"},
      {"run", dir.path(), "--dry-run"},
      {"run", "--macro", "NOPE", "--dry-run"},
      {"run", file, "--dry-run", "--screen", dir / "missing.bmp"},
      {"run", file, "--dry-run", "--screen", file},  // not a picture
  };
  for (const auto& args : failures) {
    auto r = Cli(args);
    EXPECT_EQ(r.exit_code, 1) << ::testing::PrintToString(args);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "");
  }

  // What cannot be read says why, and a FIFO is not waited on.
  ASSERT_EQ(::mkfifo((dir / "fifo.l").c_str(), 0600), 0);
  auto r = Cli({"run", dir / "fifo.l", "--dry-run"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "lansuo-cli: cannot read " + (dir / "fifo.l") + ": not a regular file\n");
  r = Cli({"run", dir / "missing.l", "--dry-run"});
  EXPECT_EQ(r.err, "lansuo-cli: cannot read " + (dir / "missing.l") +
                       ": no such file or directory\n");
}

// A 24-bit bottom-up BMP of `width` x `height` whose pixel (x, y) has the
// colour `colour(x, y)` (0xRRGGBB).
template <typename Colour>
std::string Bmp(int width, int height, Colour colour) {
  const int row = (width * 3 + 3) / 4 * 4;
  const uint32_t size = static_cast<uint32_t>(54 + row * height);
  std::string bmp(size, '\0');
  auto put = [&](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put(2, size, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(width), 4);
  put(22, static_cast<uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, static_cast<uint32_t>(row * height), 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t c = colour(x, y);
      size_t at = 54 + static_cast<size_t>((height - 1 - y) * row + x * 3);
      put(at, c & 0xFFFFFF, 3);  // blue, green, red
    }
  }
  return bmp;
}

uint32_t Noise(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return (h ^ (h >> 15)) & 0xFFFFFF;
}

// Needs picture decoding and the search: every capture shows the screen
// picture, in which the stored picture sits at (20, 10).
TEST_F(RunCommand, ScreenPictureIsWhatFindPictureLinesSee) {
  ASSERT_TRUE(WriteFileAtomic(dir / "screen.bmp", Bmp(64, 48, Noise)));
  Macro("FIND", "150,P.bmp,1,2,1,2,0|150,P.bmp,1,1,0,0,0|150,P.bmp,1,1,0,1,0");
  ASSERT_TRUE(WriteFileAtomic(MacroFolder(dir.path(), "FIND") + "/Pic/P.bmp",
                              Bmp(5, 3, [](int x, int y) { return Noise(x + 20, y + 10); })));
  auto r = Cli({"run", "--macro", "FIND", "--dry-run", "--screen", dir / "screen.bmp"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto lines = SplitOutput(r.out);
  // Move only, twice, a second apart, to the centre (22, 11); then a click
  // and a double click there.
  ASSERT_EQ(lines.size(), 2u + 3 + 5) << r.out;
  EXPECT_EQ(lines[0], "0 mouse 752 669 0 0x8001");
  EXPECT_EQ(lines[1], "1000 mouse 752 669 0 0x8001");
  EXPECT_EQ(lines[2], "2000 mouse 752 669 0 0x8001");
  EXPECT_EQ(lines[3], "2000 mouse 22 11 0 0x0002");
  EXPECT_EQ(lines[4].substr(lines[4].find(' ')), " mouse 22 11 0 0x0004");
  EXPECT_EQ(lines[5].substr(lines[5].find(' ')), " mouse 752 669 0 0x8001");
  for (size_t i = 6; i < 10; ++i) {
    EXPECT_EQ(lines[i].substr(lines[i].find(' ')),
              i % 2 == 0 ? " mouse 22 11 0 0x0002" : " mouse 22 11 0 0x0004");
  }
}

TEST_F(RunCommand, ExplainSaysWhereEachSearchCameNearestOnStandardError) {
  // P differs from the screen at (20, 10) in one pixel's blue by 16; Q is exact.
  ASSERT_TRUE(WriteFileAtomic(dir / "screen.bmp", Bmp(64, 48, Noise)));
  Macro("FIND", "150,P.bmp,1,1,1,2,0|150,Q.bmp,1,1,0,2,0");
  const std::string pictures = MacroFolder(dir.path(), "FIND") + "/Pic/";
  ASSERT_TRUE(WriteFileAtomic(pictures + "P.bmp", Bmp(5, 3, [](int x, int y) {
    return Noise(x + 20, y + 10) ^ (x == 2 && y == 1 ? 0x10u : 0u);
  })));
  ASSERT_TRUE(WriteFileAtomic(pictures + "Q.bmp",
                              Bmp(5, 3, [](int x, int y) { return Noise(x + 20, y + 10); })));
  auto r = Cli({"run", "--macro", "FIND", "--dry-run", "--screen", dir / "screen.bmp", "--explain"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "1000 mouse 752 669 0 0x8001\n");  // only Q was found, moved to
  EXPECT_EQ(r.err,
            "0 find: nearest 20 10: 93.3% of 15 pixels within tolerance, largest difference 16\n"
            "1000 find: match 20 10: 100% of 15 pixels within tolerance, largest difference 0\n");
  // Without a screen picture nothing is found, and the explanation says why;
  // without --explain, nothing is said.
  auto blind = Cli({"run", "--macro", "FIND", "--dry-run", "--explain"});
  EXPECT_EQ(blind.err, "0 find: nearest: none, the screen capture does not decode\n"
                       "1000 find: nearest: none, the screen capture does not decode\n");
  EXPECT_EQ(Cli({"run", "--macro", "FIND", "--dry-run", "--screen", dir / "screen.bmp"}).err, "");
}

}  // namespace
}  // namespace lansuo

namespace lansuo {
namespace {

// An anchored dry run: the press goes where its anchor is in the screen
// picture, and a press whose anchor is not there ends the run with exit 1
// and one line naming it.
TEST_F(RunCommand, AnchoredPressesGoWhereTheScreenPictureShowsTheirAnchor) {
  ASSERT_TRUE(WriteFileAtomic(dir / "screen.bmp", Bmp(64, 48, Noise)));
  // Recorded at (4, 4); the anchor is the screen's 8 x 8 at (20, 10).
  const std::string file = Recording("R", "124,4,4|160,0|125|160,10|126|160,10");
  Anchor anchor{.press = 1, .x = 4, .y = 4, .offset_x = 4, .offset_y = 4};
  anchor.picture = Bmp(8, 8, [](int x, int y) { return Noise(x + 20, y + 10); });
  ASSERT_TRUE(WriteAnchors(file, {anchor}));
  const std::string moved = Recording("MOVED", "124,4,4|160,0|124,24,14|160,10|125|160,0|126|160,10");

  auto anchored = Cli({"run", file, "--dry-run", "--anchored", "--screen", dir / "screen.bmp"});
  ASSERT_EQ(anchored.exit_code, 0) << anchored.err;
  EXPECT_EQ(anchored.err, "");
  EXPECT_EQ(anchored.out, Cli({"run", moved, "--dry-run"}).out);
  EXPECT_NE(Cli({"run", file, "--dry-run"}).out, anchored.out) << "plain without --anchored";

  // Another screen: no anchor within the half second it is waited for.
  ASSERT_TRUE(WriteFileAtomic(dir / "other.bmp", Bmp(64, 48, [](int x, int y) {
                                return Noise(x + 1000, y);
                              })));
  auto missed = Cli({"run", file, "--dry-run", "--anchored", "--anchor-wait", "0.5", "--screen",
                     dir / "other.bmp"});
  EXPECT_EQ(missed.exit_code, 1);
  EXPECT_EQ(SplitOutput(missed.out).size(), 1u) << "the first move only: " << missed.out;
  const std::string expected = "lansuo-cli: press 1 of " + file +
                               " could not be matched within 0.5 s; the nearest place was ";
  EXPECT_EQ(missed.err.substr(0, expected.size()), expected) << missed.err;
  EXPECT_NE(missed.err.find("% of its anchor's pixels alike; the run stopped without pressing it\n"),
            std::string::npos)
      << missed.err;

  // A recording without anchors replays as recorded, and says so.
  auto bare = Cli({"run", moved, "--dry-run", "--anchored"});
  EXPECT_EQ(bare.exit_code, 0);
  EXPECT_EQ(bare.err, "lansuo-cli: warning: " + moved +
                          ".anchors is not there; the recording replays as recorded\n");

  for (const auto& args : std::vector<std::vector<std::string>>{
           {"run", file, "--dry-run", "--anchor-wait", "5"},
           {"run", file, "--dry-run", "--anchored", "--anchor-wait", "-1"},
           {"run", file, "--dry-run", "--anchored", "--anchor-wait", "5s"},
           {"run", file, "--dry-run", "--anchored", "--anchor-wait", "86401"}}) {
    auto r = Cli(args);
    EXPECT_EQ(r.exit_code, 2) << ::testing::PrintToString(args);
    EXPECT_NE(r.err.find("--anchor"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace lansuo
