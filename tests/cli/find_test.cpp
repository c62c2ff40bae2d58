// lansuo-cli find on picture and screen files it has never seen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "base/files.h"
#include "imagesearch/scaled_fixtures.h"
#include "imagesearch/test_pictures.h"
#include "support/run_program.h"

namespace lansuo {
namespace {

using testing::Pixels;
using testing::RunProgram;
using testing::TempDir;

testing::ProgramResult Cli(const std::vector<std::string>& args) { return RunProgram(LANSUO_CLI, args); }

class CliFind : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 random(42);
    desktop_ = testing::DesktopPixels(320, 200, 3);
    noise_ = testing::RandomPixels(10, 8, random);
    for (auto& b : noise_.bgr) b = static_cast<uint8_t>(b % 200);  // room to nudge
    desktop_.Paste(noise_, 201, 77);
    ASSERT_TRUE(WriteFileAtomic(dir_ / "screen.bmp", testing::Bmp24(desktop_)));
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    EXPECT_TRUE(WriteFileAtomic(dir_ / name, bytes));
    return dir_ / name;
  }

  testing::ProgramResult FindIn(const std::string& picture, const std::string& screen,
                                const std::string& accuracy = "") {
    std::vector<std::string> args = {"find", picture, "--screen", screen};
    if (!accuracy.empty()) args.insert(args.end(), {"--accuracy", accuracy});
    return Cli(args);
  }

  TempDir dir_;
  Pixels desktop_;
  Pixels noise_;
};

std::string Lines(const std::string& text, size_t first, size_t count);

void ExpectFound(const testing::ProgramResult& r, const std::string& where) {
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "found " + where + "\n");
}

void ExpectNotFound(const testing::ProgramResult& r) {
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(r.out, "not found\n");
}

TEST_F(CliFind, AnyPictureFileOnAnyScreenFile) {
  const std::string screen = dir_ / "screen.bmp";
  ExpectFound(FindIn(Write("p.png", testing::Png(noise_)), screen), "201 77");
  ExpectFound(FindIn(Write("p.bmp", testing::Bmp24(noise_)), screen), "201 77");
  ExpectFound(FindIn(Write("top.bmp", testing::Bmp24TopDown(noise_)), screen), "201 77");
  ExpectFound(FindIn(Write("p.png", testing::Png(noise_)), Write("s.png", testing::Png(desktop_))),
              "201 77");
  ExpectFound(FindIn(Write("corner.bmp", testing::Bmp24(desktop_.Cut(0, 0, 7, 5))), screen), "0 0");
  ExpectNotFound(FindIn(Write("big.bmp", testing::Bmp24(Pixels(321, 2, 1, 2, 3))), screen));
}

TEST_F(CliFind, AccuracyAsTypedSetsTheTolerance) {
  // Every channel 25 brighter: 90 % allows 25, 91 % allows 22.
  Pixels nudged = noise_;
  for (auto& b : nudged.bgr) b = static_cast<uint8_t>(b + 25);
  const std::string picture = Write("nudged.bmp", testing::Bmp24(nudged));
  const std::string screen = dir_ / "screen.bmp";
  ExpectFound(FindIn(picture, screen, "90"), "201 77");
  ExpectFound(FindIn(picture, screen, "89.5"), "201 77");
  ExpectNotFound(FindIn(picture, screen, "91"));
  ExpectNotFound(FindIn(picture, screen));
}

TEST_F(CliFind, FramesAndTransparentBordersAreLeftOut) {
  // The noise in a white frame: on the screen the frame is the desktop.
  Pixels framed(16, 14, 255, 255, 255);
  framed.Paste(noise_, 3, 4);
  const std::string screen = dir_ / "screen.bmp";
  ExpectFound(FindIn(Write("framed.png", testing::Png(framed)), screen), "198 73");
  // Transparent all round: black once loaded, and black is the frame.
  std::vector<uint8_t> rgba(16 * 14 * 4, 0);
  for (int32_t y = 0; y < noise_.height; ++y) {
    for (int32_t x = 0; x < noise_.width; ++x) {
      uint8_t* p = &rgba[(size_t(y + 4) * 16 + size_t(x + 3)) * 4];
      const uint8_t* c = noise_.At(x, y);
      p[0] = c[2];
      p[1] = c[1];
      p[2] = c[0];
      p[3] = 255;
    }
  }
  ExpectFound(FindIn(Write("clear.png", testing::PngRgba(16, 14, rgba)), screen), "198 73");
}

TEST_F(CliFind, DamagedFilesAreSimplyNotFound) {
  const std::string png = testing::Png(noise_);
  const std::string screen = dir_ / "screen.bmp";
  ExpectNotFound(FindIn(Write("half.png", png.substr(0, png.size() / 2)), screen));
  ExpectNotFound(FindIn(Write("empty.png", ""), screen));
  std::string lying = testing::Bmp24(noise_);
  lying[22] = 100;  // more rows than the file holds
  ExpectNotFound(FindIn(Write("lying.bmp", lying), screen));
  const std::string capture = ReadWholeFile(screen);
  ExpectNotFound(FindIn(Write("p.png", png), Write("cut.bmp", capture.substr(0, capture.size() - 7))));
}

TEST_F(CliFind, OtherFormatsAreNamedUnsupported) {
  // Told by the content, whatever the name says.
  const std::string tga = Write("p.bmp", testing::Tga(noise_));
  const std::string screen = dir_ / "screen.bmp";
  for (const auto& [picture, screen_file] :
       {std::pair{tga, screen}, {Write("p.png", testing::Png(noise_)), tga}}) {
    auto r = FindIn(picture, screen_file);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "lansuo-cli: " + tga + ": unsupported picture format\n");
  }
}

TEST_F(CliFind, ExplainNamesTheNearestPlaceOrTheMatch) {
  // The first 10 of the 80 pixels 30 too red.
  Pixels nudged = noise_;
  for (int i = 0; i < 10; ++i) nudged.bgr[3 * static_cast<size_t>(i) + 2] += 30;
  const std::string picture = Write("nudged.bmp", testing::Bmp24(nudged));
  const std::string screen = dir_ / "screen.bmp";
  auto miss = Cli({"find", picture, "--screen", screen, "--explain"});
  EXPECT_EQ(miss.exit_code, 1) << miss.err;
  EXPECT_EQ(Lines(miss.out, 0, 2), "not found\nnearest 201 77: 87.5% of 80 pixels within tolerance, "
                                   "largest difference 30\n");
  EXPECT_EQ(Lines(miss.out, 2, 1), "near 201 77: 87.5%, largest difference 30\n");
  auto hit = Cli({"find", picture, "--screen", screen, "--accuracy", "80", "--explain"});
  EXPECT_EQ(hit.exit_code, 0) << hit.err;
  EXPECT_EQ(Lines(hit.out, 0, 3), "found 201 77\nmatch 201 77: 100% of 80 pixels within tolerance, "
                                  "largest difference 30\nnear 201 77: 100%, largest difference 30\n");
}

// Lines `first` to `first + count` of a text.
std::string Lines(const std::string& text, size_t first, size_t count) {
  size_t begin = 0;
  for (size_t i = 0; i < first && begin != std::string::npos; ++i) {
    begin = text.find('\n', begin);
    if (begin != std::string::npos) ++begin;
  }
  if (begin == std::string::npos) return "";
  size_t end = begin;
  for (size_t i = 0; i < count && end != std::string::npos; ++i) {
    end = text.find('\n', end);
    if (end != std::string::npos) ++end;
  }
  return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// A grey screen with copies of a random picture: exact, or with the red of
// its top-left pixel raised by `nudge`.
struct Copies {
  Pixels picture;
  Pixels screen{200, 120, 100, 100, 100};
  explicit Copies(uint32_t seed) {
    std::mt19937 random(seed);
    picture = testing::RandomPixels(8, 6, random);
    picture.Set(0, 0, 0, 0, 100);
    picture.Set(7, 5, 255, 255, 255);
  }
  void Put(int32_t x, int32_t y, int nudge = 0) {
    Pixels copy = picture;
    copy.At(0, 0)[2] = static_cast<uint8_t>(copy.At(0, 0)[2] + nudge);
    screen.Paste(copy, x, y);
  }
};

TEST_F(CliFind, AllListsEveryMatchInScanOrderUpToTheCap) {
  Copies copies(4);
  // Side by side in one row (the second starts where the first ends), one
  // further down, and one too far off at 100 %.
  copies.Put(150, 80);
  copies.Put(10, 10);
  copies.Put(18, 10);
  copies.Put(100, 50, 30);
  const std::string picture = Write("p.bmp", testing::Bmp24(copies.picture));
  const std::string screen = Write("s.bmp", testing::Bmp24(copies.screen));
  auto all = Cli({"find", picture, "--screen", screen, "--all"});
  EXPECT_EQ(all.exit_code, 0) << all.err;
  EXPECT_EQ(all.out, "found 10 10\n"
                     "match 10 10: 100% of 48 pixels within tolerance, largest difference 0\n"
                     "match 18 10: 100% of 48 pixels within tolerance, largest difference 0\n"
                     "match 150 80: 100% of 48 pixels within tolerance, largest difference 0\n");
  auto wider = Cli({"find", picture, "--screen", screen, "--all", "--accuracy", "88"});
  EXPECT_EQ(Lines(wider.out, 3, 2),
            "match 100 50: 100% of 48 pixels within tolerance, largest difference 30\n"
            "match 150 80: 100% of 48 pixels within tolerance, largest difference 0\n");
  auto none = Cli({"find", Write("white.bmp", testing::Bmp24(Pixels(3, 3, 7, 7, 7))), "--screen",
                   screen, "--all"});
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_EQ(none.out, "not found\n");

  // A flat picture on a flat screen matches at all 39 x 39 places: the first
  // 100 are listed, then that there are more.
  const std::string flat = Write("flat.bmp", testing::Bmp24(Pixels(2, 2)));
  auto capped = Cli({"find", flat, "--screen", Write("black.bmp", testing::Bmp24(Pixels(40, 40))),
                     "--all"});
  EXPECT_EQ(capped.exit_code, 0);
  EXPECT_EQ(Lines(capped.out, 0, 2), "found 0 0\nmatch 0 0: 100% of 4 pixels within tolerance, "
                                     "largest difference 0\n");
  EXPECT_EQ(Lines(capped.out, 100, 3),
            "match 21 2: 100% of 4 pixels within tolerance, largest difference 0\n"
            "... more matches, only the first 100 listed\n");
}

TEST_F(CliFind, ExplainSaysAtWhichAccuraciesTheMatchIsTheOnlyOne) {
  // The match is 10 off, another copy 40: alone from tolerance 39 (84.4 %)
  // down to 10 (96 %).
  Copies copies(4);
  copies.Put(10, 10, 10);
  copies.Put(100, 50, 40);
  const std::string picture = Write("p.bmp", testing::Bmp24(copies.picture));
  const std::string screen = Write("s.bmp", testing::Bmp24(copies.screen));
  auto r = Cli({"find", picture, "--screen", screen, "--accuracy", "90", "--explain"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Lines(r.out, 2, 2), "near 10 10: 100%, largest difference 10\n"
                                "near 100 50: 97.9%, largest difference 40\n");
  EXPECT_EQ(Lines(r.out, 7, 2), "only match at accuracy 84.4 to 96\n");
  // Two exact copies: at no accuracy is either alone.
  copies.Put(150, 80, 10);
  Write("s.bmp", testing::Bmp24(copies.screen));
  r = Cli({"find", picture, "--screen", screen, "--accuracy", "90", "--explain"});
  EXPECT_EQ(Lines(r.out, 7, 2),
            "only match at no accuracy: another place matches wherever this one does\n");
}

TEST_F(CliFind, ExplainsFiveNearestPlacesOverlapNoneByMoreThanHalf) {
  const std::string picture = Write("p.bmp", testing::Bmp24(noise_));
  auto r = Cli({"find", picture, "--screen", dir_ / "screen.bmp", "--explain"});
  std::istringstream lines(r.out);
  std::string line;
  std::vector<std::pair<int, int>> places;
  while (std::getline(lines, line)) {
    int x = 0, y = 0;
    if (std::sscanf(line.c_str(), "near %d %d:", &x, &y) == 2) places.emplace_back(x, y);
  }
  ASSERT_EQ(places.size(), 5u) << r.out;
  EXPECT_EQ(places[0], std::make_pair(201, 77));
  for (size_t i = 0; i < places.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      const int w = 10 - std::abs(places[i].first - places[j].first);
      const int h = 8 - std::abs(places[i].second - places[j].second);
      EXPECT_FALSE(w > 0 && h > 0 && 2 * w * h > 80) << r.out;
    }
  }
}

TEST_F(CliFind, AnyScaleFindsTheScaledPictureAndExplainNamesTheScale) {
  const auto& files = testing::ScaledFixtures();
  const std::string picture = Write("icon.png", files.at("icon.png"));
  const std::string screen = Write("screen.png", files.at("screen-point-150.png"));
  ExpectNotFound(FindIn(picture, screen));
  auto r = Cli({"find", picture, "--screen", screen, "--any-scale"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::istringstream words(r.out);
  std::string found;
  int x = -1, y = -1;
  words >> found >> x >> y;
  EXPECT_EQ(found, "found") << r.out;
  EXPECT_NEAR(x, 164 * 1.5, 2) << r.out;  // cut at (164, 122) of the screen before
  EXPECT_NEAR(y, 122 * 1.5, 2) << r.out;
  auto explained = Cli({"find", picture, "--screen", screen, "--any-scale", "--explain"});
  EXPECT_EQ(explained.out.rfind(r.out + "match ", 0), 0u) << explained.out;
  EXPECT_NE(explained.out.find(", scale 1"), std::string::npos) << explained.out;
  // Not shown at any size: the nearest place and its scale, or none.
  const std::string absent = Write("absent.png", files.at("absent.png"));
  auto miss = Cli({"find", absent, "--screen", screen, "--any-scale", "--explain"});
  EXPECT_EQ(miss.exit_code, 1);
  EXPECT_TRUE(miss.out.rfind("not found\nnearest", 0) == 0) << miss.out;
  // Found at its own size: the line of the search without --any-scale, and the scale.
  auto own = Cli({"find", picture, "--screen", Write("desktop.png", files.at("desktop.png")),
                  "--any-scale", "--explain"});
  EXPECT_EQ(own.out, "found 164 122\nmatch 164 122: 100% of 735 pixels within tolerance, "
                     "largest difference 0, scale 100%\n");
}

TEST_F(CliFind, Mistakes) {
  const std::string picture = Write("p.png", testing::Png(noise_));
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"find"},
           {"find", "--screen", dir_ / "screen.bmp"},
           {"find", picture, "--screen"},
           {"find", picture, "--screen", dir_ / "screen.bmp", "--accuracy", "9x"},
           {"find", picture, picture, "--screen", dir_ / "screen.bmp"}}) {
    auto r = Cli(args);
    EXPECT_EQ(r.exit_code, 2) << ::testing::PrintToString(args);
    EXPECT_NE(r.err.find("usage:"), std::string::npos);
  }
  auto missing = Cli({"find", dir_ / "none.png", "--screen", dir_ / "screen.bmp"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("none.png"), std::string::npos);
}

}  // namespace
}  // namespace lansuo
