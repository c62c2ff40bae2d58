// Every match of a picture, and the nearest places told apart.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "imagesearch/find_all.h"
#include "imagesearch/find_explanation.h"
#include "imagesearch/find_picture.h"
#include "imagesearch/test_pictures.h"

namespace lansuo {
namespace {

using testing::Pixels;
using Places = std::vector<std::pair<int32_t, int32_t>>;

// Every place where all the compared pixels are within, place by place.
Places EveryPlace(const PixelImage& picture, const PixelImage& screen, Tolerances t) {
  Places places;
  for (int32_t y = 0; y + picture.Height() <= screen.Height(); ++y) {
    for (int32_t x = 0; x + picture.Width() <= screen.Width(); ++x) {
      const FindExplanation e = ExplainLoadedFind(picture, screen, t, {true, x, y});
      if (e.within == e.significant) places.emplace_back(x, y);
    }
  }
  return places;
}

TEST(FindAll, EveryPlaceInScanOrderWithEitherSearchRoutine) {
  std::mt19937 random(8);
  for (bool framed : {false, true}) {
    for (int trial = 0; trial < 6; ++trial) {
      // A picture of few colours, so that nearby copies happen by chance too;
      // framed: its corners share a colour, and the point list is searched.
      Pixels picture = testing::RandomPixels(5, 4, random);
      for (auto& b : picture.bgr) b = static_cast<uint8_t>(b % 2 * 200);
      if (framed) {
        for (int32_t x = 0; x < 5; ++x) picture.Set(x, 0, 9, 9, 9), picture.Set(x, 3, 9, 9, 9);
      }
      Pixels screen = testing::RandomPixels(41, 23, random);
      for (auto& b : screen.bgr) b = static_cast<uint8_t>(b % 2 * 200);
      // Copies side by side, at the right and bottom edges, one over another.
      for (auto [x, y] : Places{{0, 0}, {5, 0}, {36, 3}, {36, 19}, {12, 19}, {20, 7}, {22, 8}}) {
        screen.Paste(picture, x, y);
      }
      const PixelImage p = testing::LoadedImage(picture);
      const PixelImage s = testing::LoadedImage(screen);
      const Tolerances t = TolerancesFor(trial % 2 ? 0.5f : 1.0f, "000000");
      const Places expected = EveryPlace(p, s, t);
      const AllMatches all = FindAllLoaded(p, s, t, 1000);
      Places got;
      for (const PictureMatch& m : all.matches) got.emplace_back(m.x, m.y);
      EXPECT_EQ(got, expected) << framed << " " << trial;
      EXPECT_FALSE(all.more);
      const PictureMatch first =
          FindLoadedPicture(p, s, "000000", trial % 2 ? 0.5f : 1.0f, 0);
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(std::make_pair(first.x, first.y), got[0]);
      // A limit keeps the first ones and says there are more.
      const AllMatches two = FindAllLoaded(p, s, t, 2);
      ASSERT_EQ(two.matches.size(), std::min<size_t>(2, expected.size()));
      EXPECT_EQ(two.more, expected.size() > 2);
    }
  }
}

TEST(FindAll, NothingWhenThePictureDoesNotFit) {
  const PixelImage p = testing::LoadedImage(Pixels(6, 2));
  const PixelImage s = testing::LoadedImage(Pixels(5, 9));
  EXPECT_TRUE(FindAllLoaded(p, s, {}, 10).matches.empty());
  EXPECT_TRUE(FindAllLoaded(PixelImage(), s, {}, 10).matches.empty());
}

TEST(NearestPlaces, ToldApartUntilNoRoomIsLeftAndApproximatePastTheBudget) {
  std::mt19937 random(2);
  const Pixels picture = testing::RandomPixels(10, 8, random);
  const PixelImage p = testing::LoadedImage(picture);
  const Tolerances t = TolerancesFor(0.9f, "000000");
  // Room for one place and its neighbours, all overlapping it by more than
  // half: only the first. With one column more (overlap of exactly half),
  // a second.
  for (auto [width, listed] : std::vector<std::pair<int32_t, size_t>>{{12, 1}, {15, 2}}) {
    Pixels screen(width, 8, 50, 50, 50);
    screen.Paste(picture, 0, 0);
    const PixelImage s = testing::LoadedImage(screen);
    const FindExplanation first = ExplainLoadedFind(p, s, t, {true, 0, 0});
    const std::vector<FindExplanation> nearby = NearestPlaces(p, s, t, first, 5);
    ASSERT_EQ(nearby.size(), listed) << width;
    EXPECT_EQ(nearby[0].x, 0);
    if (listed == 2) {
      EXPECT_EQ(nearby[1].x, 5);
    }
  }
  // Three copies, the better ones first; a tiny budget marks the further
  // places approximate, and a stop lists only the first.
  Pixels screen = testing::DesktopPixels(120, 60, 4);
  Pixels worse = picture;
  for (int i = 0; i < 20; ++i) worse.bgr[3 * i] = static_cast<uint8_t>(worse.bgr[3 * i] + 99);
  Pixels bad = picture;
  for (int i = 0; i < 40; ++i) bad.bgr[3 * i] = static_cast<uint8_t>(bad.bgr[3 * i] + 99);
  screen.Paste(bad, 3, 40);
  screen.Paste(picture, 90, 30);
  screen.Paste(worse, 50, 5);
  const PixelImage s = testing::LoadedImage(screen);
  const FindExplanation first = ExplainLoadedFind(p, s, t, {true, 90, 30});
  const std::vector<FindExplanation> nearby = NearestPlaces(p, s, t, first, 5);
  ASSERT_EQ(nearby.size(), 5u);
  EXPECT_EQ(std::make_pair(nearby[1].x, nearby[1].y), std::make_pair(50, 5));
  EXPECT_EQ(nearby[1].within, 60);
  EXPECT_EQ(std::make_pair(nearby[2].x, nearby[2].y), std::make_pair(3, 40));
  EXPECT_FALSE(nearby[1].approximate);
  const std::vector<FindExplanation> rough =
      NearestPlaces(p, s, t, first, 3, {.budget = 4000});
  ASSERT_EQ(rough.size(), 3u);
  EXPECT_TRUE(rough[1].approximate);
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(NearestPlaces(p, s, t, first, 5, {.stop = stop.get_token()}).size(), 1u);
}

}  // namespace
}  // namespace lansuo
