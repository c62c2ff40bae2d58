// The test's screenshot: scaled down, places framed, shares written.
#include "imagesearch/marked_screenshot.h"

#include <gtest/gtest.h>

#include <vector>

#include "imagesearch/test_pictures.h"

namespace lansuo {
namespace {

using testing::Pixels;

std::vector<uint8_t> At(const DecodedPicture& p, int32_t x, int32_t y) {
  const uint8_t* q = p.pixels.data() + (static_cast<size_t>(y) * p.width + x) * 3;
  return {q[0], q[1], q[2]};
}
std::vector<uint8_t> Of(const uint8_t colour[3]) { return {colour[0], colour[1], colour[2]}; }

TEST(MarkScreenshot, ScalesDownByAveragingKeepingProportionsNeverUp) {
  Pixels screen(4, 2, 0, 0, 0);
  screen.Set(0, 0, 100, 0, 0);
  screen.Set(1, 1, 200, 40, 0);
  const PixelImage s = testing::LoadedImage(screen);
  const DecodedPicture half = MarkScreenshot(s, {}, 2, 100);
  ASSERT_EQ(half.width, 2);
  ASSERT_EQ(half.height, 1);
  EXPECT_EQ(At(half, 0, 0), (std::vector<uint8_t>{75, 10, 0}));
  EXPECT_EQ(At(half, 1, 0), (std::vector<uint8_t>{0, 0, 0}));
  const DecodedPicture same = MarkScreenshot(s, {}, 800, 450);
  EXPECT_EQ(same.width, 4);
  EXPECT_EQ(same.height, 2);
  EXPECT_EQ(std::vector<uint8_t>(same.pixels.begin(), same.pixels.end()), screen.bgr);
  EXPECT_EQ(MarkScreenshot(PixelImage(), {}, 800, 450).width, 0);
}

TEST(MarkScreenshot, FramesAMatchSolidAndTheNearestDashedWithTheirShares) {
  const PixelImage s = testing::LoadedImage(Pixels(60, 40, 90, 90, 90));
  const std::vector<uint8_t> grey = {90, 90, 90};
  const DecodedPicture p = MarkScreenshot(
      s,
      {{5, 20, 12, 8, MarkKind::kMatch, "1%"},
       {30, 0, 20, 10, MarkKind::kNearest, "7"},
       {-9, 35, 100, 100, MarkKind::kMatch, "x"}},  // mostly off the screen
      800, 450);
  ASSERT_EQ(p.width, 60);
  // Two pixels wide, inside the place.
  for (auto [x, y] : {std::pair{5, 20}, {6, 21}, {16, 27}, {15, 26}, {10, 20}, {5, 24}}) {
    EXPECT_EQ(At(p, x, y), Of(kMatchColour)) << x << "," << y;
  }
  EXPECT_EQ(At(p, 7, 22), grey);
  EXPECT_EQ(At(p, 17, 28), grey);
  // The text above the frame: "1" (columns 010) at twice the size, after a
  // margin of 2, in a box of the frame's colour.
  const int32_t top = 20 - kLabelHeight;
  EXPECT_EQ(At(p, 5 + 2 + 2, top + 2), Of(kTextColour));
  EXPECT_EQ(At(p, 5 + 2, top + 2), Of(kMatchColour));
  EXPECT_EQ(At(p, 5 + 2 + 4, top + 2), Of(kMatchColour));
  // "%" follows: its top row is 101.
  EXPECT_EQ(At(p, 5 + 2 + 8, top + 2), Of(kTextColour));
  EXPECT_EQ(At(p, 5 + 2 + 10, top + 2), Of(kMatchColour));
  // Dashed: 6 on, 4 off; no room above, so the text goes below.
  EXPECT_EQ(At(p, 30 + 5, 0), Of(kNearestColour));
  EXPECT_EQ(At(p, 30 + 7, 0), grey);
  EXPECT_EQ(At(p, 30 + 2 + 1, 10 + 2), Of(kTextColour));  // "7": 111
  EXPECT_EQ(At(p, 30 + 2 + 1, 10 + 2 + 2 * 4), Of(kNearestColour));
  // The place off the edge: its frame is clipped, its text left out.
  EXPECT_EQ(At(p, 0, 35), Of(kMatchColour));
  EXPECT_EQ(At(p, 3, 37), grey);
}

}  // namespace
}  // namespace lansuo
