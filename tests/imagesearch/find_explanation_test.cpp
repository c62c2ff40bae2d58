// The explanation of a find: the nearest place of a miss, the figures of a hit.
#include <gtest/gtest.h>

#include <random>

#include "imagesearch/find_explanation.h"
#include "imagesearch/find_picture.h"
#include "imagesearch/test_pictures.h"

namespace lansuo {
namespace {

using testing::Pixels;
using Outcome = FindExplanation::Outcome;

// Random colours kept away from both ends, so that a nudge stays in range.
Pixels Subject(int32_t w, int32_t h, uint32_t seed) {
  std::mt19937 random(seed);
  Pixels p = testing::RandomPixels(w, h, random);
  for (auto& b : p.bgr) b = static_cast<uint8_t>(60 + b % 120);
  return p;
}

// The copy of `picture` with the red channel of its first `changed` pixels
// (rows from the top) raised by `by`.
Pixels Nudged(Pixels picture, int changed, int by) {
  for (int i = 0; i < changed; ++i) {
    uint8_t* p = picture.bgr.data() + 3 * static_cast<size_t>(i);
    p[2] = static_cast<uint8_t>(p[2] + by);
  }
  return picture;
}

FindExplanation Explain(const Pixels& picture, const Pixels& screen, float accuracy,
                        PictureMatch* searched = nullptr) {
  const PixelImage p = testing::LoadedImage(picture);
  const PixelImage s = testing::LoadedImage(screen);
  const PictureMatch match = FindLoadedPicture(p, s, "000000-000000", accuracy, 0);
  if (searched) *searched = match;
  return ExplainLoadedFind(p, s, TolerancesFor(accuracy, "000000-000000"), match);
}

void ExpectPlace(const FindExplanation& e, bool found, int32_t x, int32_t y, int64_t within,
                 int64_t significant, int32_t largest) {
  EXPECT_EQ(e.outcome, Outcome::kPlace);
  EXPECT_EQ(e.found, found);
  EXPECT_EQ(e.x, x);
  EXPECT_EQ(e.y, y);
  EXPECT_EQ(e.within, within);
  EXPECT_EQ(e.significant, significant);
  EXPECT_EQ(e.largest_difference, largest);
}

TEST(FindExplanation, AMissNamesTheCopyThatDiffersAndByHowMuch) {
  // 40 of 320 pixels 40 too red: at 90 % (tolerance 25) not found, and the
  // copy is the nearest place with 87.5 % within.
  const Pixels picture = Subject(20, 16, 1);
  Pixels screen = testing::DesktopPixels(240, 150, 7);
  screen.Paste(Nudged(picture, 40, 40), 157, 93);
  PictureMatch match;
  const FindExplanation e = Explain(picture, screen, 0.9f, &match);
  EXPECT_FALSE(match.found);
  ExpectPlace(e, false, 157, 93, 280, 320, 40);
  EXPECT_EQ(ExplanationLine(e),
            "nearest 157 93: 87.5% of 320 pixels within tolerance, largest difference 40");
  // Within the tolerance every pixel counts: found, explained with 100 %.
  const FindExplanation wider = Explain(picture, screen, 0.8f, &match);
  ASSERT_TRUE(match.found);
  ExpectPlace(wider, true, 157, 93, 320, 320, 40);
  EXPECT_EQ(ExplanationLine(wider),
            "match 157 93: 100% of 320 pixels within tolerance, largest difference 40");
}

TEST(FindExplanation, APictureWithABackgroundCountsItsSubjectAlone) {
  // A white frame around a 10 x 8 subject: the frame's 80 pixels are not
  // compared, so a copy on a dark background with 8 subject pixels changed
  // is 90 % within; a hit is explained with 100 % though the frame differs.
  Pixels picture(12, 10, 255, 255, 255);
  picture.Paste(Subject(10, 8, 2), 1, 1);
  Pixels copy = picture;
  for (int32_t x = 0; x < 12; ++x) {
    for (int32_t y = 0; y < 10; ++y) {
      if (x == 0 || y == 0 || x == 11 || y == 9) copy.Set(x, y, 0, 0, 0);
    }
  }
  for (int32_t x = 1; x <= 8; ++x) copy.At(x, 1)[2] = static_cast<uint8_t>(copy.At(x, 1)[2] + 60);
  Pixels screen(90, 60, 30, 30, 30);
  screen.Paste(copy, 40, 25);
  ExpectPlace(Explain(picture, screen, 1.0f), false, 40, 25, 72, 80, 60);
  copy.Paste(Subject(10, 8, 2), 1, 1);
  screen.Paste(copy, 40, 25);
  ExpectPlace(Explain(picture, screen, 1.0f), true, 40, 25, 80, 80, 0);
}

TEST(FindExplanation, TheMostWithinWinsAndTiesGoToTheFirstInScanOrder) {
  const Pixels picture = Subject(16, 18, 3);  // 288 pixels: more than one run of counts
  Pixels screen = testing::DesktopPixels(300, 120, 11);
  screen.Paste(Nudged(picture, 30, 50), 250, 10);
  screen.Paste(Nudged(picture, 20, 50), 5, 90);  // nearer, later in scan order
  ExpectPlace(Explain(picture, screen, 1.0f), false, 5, 90, 268, 288, 50);
  screen.Paste(Nudged(picture, 20, 60), 200, 40);  // as near, earlier
  ExpectPlace(Explain(picture, screen, 1.0f), false, 200, 40, 268, 288, 60);
  screen.Paste(Nudged(picture, 20, 60), 10, 40);  // as near, earlier in its row
  ExpectPlace(Explain(picture, screen, 1.0f), false, 10, 40, 268, 288, 60);
}

// The nearest place by comparing every pixel at every place.
std::pair<int32_t, int32_t> NearestByHand(const Pixels& picture, const Pixels& screen, int t) {
  int64_t best = -1;
  std::pair<int32_t, int32_t> at{-1, -1};
  for (int32_t y = 0; y + picture.height <= screen.height; ++y) {
    for (int32_t x = 0; x + picture.width <= screen.width; ++x) {
      int64_t within = 0;
      for (int32_t py = 0; py < picture.height; ++py) {
        for (int32_t px = 0; px < picture.width; ++px) {
          const uint8_t* a = picture.At(px, py);
          const uint8_t* b = screen.At(x + px, y + py);
          within += std::abs(a[0] - b[0]) <= t && std::abs(a[1] - b[1]) <= t &&
                    std::abs(a[2] - b[2]) <= t;
        }
      }
      if (within > best) {
        best = within;
        at = {x, y};
      }
    }
  }
  return at;
}

TEST(FindExplanation, LeavingHopelessPlacesEarlyNeverChangesTheAnswer) {
  // Screens of few colours, so that many places come close, with partial
  // copies of different quality scattered over them.
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    std::mt19937 random(seed);
    Pixels screen(260 + seed * 7, 40, 0, 0, 0);
    for (auto& b : screen.bgr) b = static_cast<uint8_t>(random() % 3 * 40);
    Pixels picture(17, 16, 0, 0, 0);  // 272 pixels
    for (auto& b : picture.bgr) b = static_cast<uint8_t>(random() % 3 * 40);
    picture.Set(0, 0, 1, 1, 1);  // corners differ: every pixel compared
    for (int k = 0; k < 4; ++k) {
      Pixels part = picture;
      for (auto& b : part.bgr) {
        if (random() % 4 == 0) b = static_cast<uint8_t>(random() % 3 * 40);
      }
      screen.Paste(part, static_cast<int32_t>(random() % 240), static_cast<int32_t>(random() % 24));
    }
    const int t = seed % 2 ? 0 : 25;
    const FindExplanation e = Explain(picture, screen, seed % 2 ? 1.0f : 0.9f);
    if (e.found) continue;
    EXPECT_EQ(std::make_pair(e.x, e.y), NearestByHand(picture, screen, t)) << "seed " << seed;
  }
}

TEST(FindExplanation, WhatHasNoPlace) {
  const Pixels picture = Subject(8, 6, 4);
  const std::string picture_bmp = testing::Bmp24(picture);
  const std::string screen_bmp = testing::Bmp24(testing::DesktopPixels(64, 48, 2));
  EXPECT_EQ(ExplainFind("garbage", screen_bmp, "000000-000000", 1, {}).outcome, Outcome::kNoPicture);
  EXPECT_EQ(ExplainFind(picture_bmp, "", "000000-000000", 1, {}).outcome, Outcome::kNoScreen);
  const FindExplanation large =
      ExplainFind(picture_bmp, testing::Bmp24(Pixels(7, 40)), "000000-000000", 1, {});
  EXPECT_EQ(large.outcome, Outcome::kPictureTooLarge);
  EXPECT_EQ(ExplanationLine(large), "nearest: none, the picture (8x6) is larger than the screen (7x40)");
  // A picture as large as the screen has one place.
  const FindExplanation one = ExplainFind(picture_bmp, testing::Bmp24(Nudged(picture, 1, 9)),
                                          "000000-000000", 1, {});
  ExpectPlace(one, false, 0, 0, 47, 48, 9);
  // Work beyond the limit, or a stop, gives up.
  EXPECT_EQ(ExplainFind(picture_bmp, screen_bmp, "000000-000000", 1, {}, {.max_compares = 1000})
                .outcome,
            Outcome::kStopped);
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(ExplainFind(picture_bmp, screen_bmp, "000000-000000", 1, {}, {.stop = stop.get_token()})
                .outcome,
            Outcome::kStopped);
}

// Past its budget of comparisons the nearest place is looked for on
// sampled rows of places, and the line says it is approximate; within the
// budget the answer and the line are the exact ones.
TEST(FindExplanation, PastItsBudgetTheNearestPlaceIsApproximate) {
  const Pixels picture = Subject(20, 16, 1);
  Pixels screen = testing::DesktopPixels(240, 150, 7);
  screen.Paste(Nudged(picture, 40, 40), 157, 93);
  const PixelImage p = testing::LoadedImage(picture);
  const PixelImage s = testing::LoadedImage(screen);
  const Tolerances exact_colours = TolerancesFor(0.9f, "000000-000000");
  const std::string exact_line =
      "nearest 157 93: 87.5% of 320 pixels within tolerance, largest difference 40";
  for (uint64_t budget : {uint64_t{0}, kExplainBudget, uint64_t{20'000'000}}) {
    const FindExplanation e = ExplainLoadedFind(p, s, exact_colours, {}, {.budget = budget});
    EXPECT_FALSE(e.approximate) << budget;
    EXPECT_EQ(ExplanationLine(e), exact_line) << budget;
  }
  // 221 x 135 places of 320 pixels. A budget of 45 rows of all pixels looks
  // at every third row, the copy's among them.
  const uint64_t rows_45 = 45 * 221 * 320;
  const FindExplanation sampled = ExplainLoadedFind(p, s, exact_colours, {}, {.budget = rows_45});
  EXPECT_TRUE(sampled.approximate);
  ExpectPlace(sampled, false, 157, 93, 280, 320, 40);
  EXPECT_EQ(ExplanationLine(sampled),
            "nearest 157 93 (approximate): 87.5% of 320 pixels within tolerance, largest difference 40");
  // A budget too small for one row of all pixels still gives a place.
  const FindExplanation tiny = ExplainLoadedFind(p, s, exact_colours, {}, {.budget = 1000});
  EXPECT_EQ(tiny.outcome, Outcome::kPlace);
  EXPECT_TRUE(tiny.approximate);
  EXPECT_EQ(tiny.significant, 320);
}

TEST(FindExplanation, ShareIsRoundedDownToATenth) {
  const struct {
    int64_t within, significant;
    const char* text;
  } table[] = {{560, 640, "87.5"}, {1, 3, "33.3"}, {2, 3, "66.6"}, {640, 640, "100"},
               {0, 5, "0"},        {999, 1000, "99.9"}, {9999, 10000, "99.9"}, {0, 0, "0"}};
  for (const auto& row : table) {
    EXPECT_EQ(SharePercent(row.within, row.significant), row.text) << row.within << "/" << row.significant;
  }
}

}  // namespace
}  // namespace lansuo
