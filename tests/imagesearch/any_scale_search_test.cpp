// The search at any scale: screens resized by ImageMagick with three filters
// (scaled/make-fixtures.sh), the pictures cut from the desktop before.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stop_token>
#include <string>

#include "imagesearch/any_scale_search.h"
#include "imagesearch/find_picture.h"
#include "imagesearch/scaled_fixtures.h"
#include "imagesearch/test_pictures.h"

namespace lansuo {
namespace {

PixelImage Fixture(const std::string& name) {
  const auto& files = testing::ScaledFixtures();
  const auto it = files.find(name);
  PixelImage image;
  EXPECT_TRUE(it != files.end() && image.LoadFromBytes(it->second)) << name;
  return image;
}

struct Cut {
  const char* name;
  int32_t x;  // where it was cut from the 400x300 desktop
  int32_t y;
};
constexpr Cut kPictures[] = {
    {"button.png", 55, 115}, {"icon.png", 164, 122}, {"panel.png", 282, 56}, {"taskbar.png", 0, 262}};

TEST(ScaledLength, RoundsToTheNearestAndNeverBelowOne) {
  EXPECT_EQ(ScaledLength(48, 1.37), 66);  // 65.76
  EXPECT_EQ(ScaledLength(11, 0.5), 6);    // 5.5 rounds up
  EXPECT_EQ(ScaledLength(1, 0.5), 1);
  EXPECT_EQ(ScaledLength(200, 2.0), 400);
  EXPECT_EQ(ScaledLength(0, 1.5), 0);
  EXPECT_EQ(ScaledLength(10, std::nan("")), 0);
  for (int32_t n = 8; n <= 32; ++n) EXPECT_EQ(ScaledLength(16, n / 16.0), n) << "every length a scale";
}

// Each picture on each resized screen: the top-left within 2 pixels of where
// the resize put it, and the scale near the screen's (a picture in a wide
// frame of its background colour is told by its subject alone, whose edges
// at a few sizes either side fit about as well).
TEST(FindAnyScale, FindsEachPictureOnScreensResizedByEachFilter) {
  for (const char* filter : {"point", "triangle", "lanczos"}) {
    for (int percent : {75, 125, 137, 150, 200}) {
      const std::string screen_name =
          "screen-" + std::string(filter) + "-" + std::to_string(percent) + ".png";
      const PixelImage screen = Fixture(screen_name);
      const double sx = screen.Width() / 400.0;
      const double sy = screen.Height() / 300.0;
      for (const Cut& cut : kPictures) {
        SCOPED_TRACE(screen_name + " " + cut.name);
        const PictureMatch m =
            FindLoadedPicture(Fixture(cut.name), screen, "000000-000000", 1.0f, kFindAnyScale);
        EXPECT_TRUE(m.found);
        if (!m.found) continue;
        EXPECT_NEAR(m.x, cut.x * sx, 2.0);
        EXPECT_NEAR(m.y, cut.y * sy, 2.0);
        EXPECT_NEAR(m.scale, percent / 100.0, 0.07);
      }
    }
  }
}

TEST(FindAnyScale, OwnSizeComesFirstAndIsExact) {
  const PixelImage desktop = Fixture("desktop.png");
  for (const Cut& cut : kPictures) {
    const PictureMatch m =
        FindLoadedPicture(Fixture(cut.name), desktop, "000000-000000", 1.0f, kFindAnyScale);
    EXPECT_TRUE(m.found) << cut.name;
    EXPECT_EQ(m.x, cut.x) << cut.name;
    EXPECT_EQ(m.y, cut.y) << cut.name;
    EXPECT_EQ(m.scale, 1.0) << cut.name;
  }
}

TEST(FindAnyScale, APictureNotShownIsNotFoundAtAnyScale) {
  const PixelImage absent = Fixture("absent.png");
  for (const auto& [name, bytes] : testing::ScaledFixtures()) {
    if (name.rfind("screen-", 0) != 0 && name != "desktop.png") continue;
    PixelImage screen;
    ASSERT_TRUE(screen.LoadFromBytes(bytes));
    for (float accuracy : {1.0f, 0.9f}) {
      const PictureMatch m = FindLoadedPicture(absent, screen, "000000-000000", accuracy, kFindAnyScale);
      EXPECT_FALSE(m.found) << name << " at " << accuracy << ": " << m.x << "," << m.y << " scale "
                            << m.scale;
      EXPECT_EQ(m.x, -1);
    }
  }
}

// Noise shrunk to half takes almost any colour in each pixel; on a screen of
// noise it must not be found everywhere.
TEST(FindAnyScale, NoiseIsNotFoundOnAScreenOfNoise) {
  std::mt19937 random(17);
  for (int32_t size : {32, 100}) {
    const PixelImage picture = testing::LoadedImage(testing::RandomPixels(size, size, random));
    const PixelImage screen = testing::LoadedImage(testing::RandomPixels(400, 300, random));
    const PictureMatch m =
        FindLoadedPicture(picture, screen, "000000-000000", 0.9f, kFindAnyScale);
    EXPECT_FALSE(m.found) << size << ": " << m.x << "," << m.y << " scale " << m.scale;
  }
}

TEST(FindAnyScale, AStopEndsItNotFound) {
  std::stop_source stop;
  stop.request_stop();
  const PixelImage screen = Fixture("screen-lanczos-150.png");
  const PixelImage icon = Fixture("icon.png");
  ASSERT_TRUE(FindAnyScale(icon, screen, TolerancesFor(1.0f, "000000-000000")).found);
  const PictureMatch m = FindAnyScale(icon, screen, TolerancesFor(1.0f, "000000-000000"), stop.get_token());
  EXPECT_FALSE(m.found);
  EXPECT_EQ(m.x, -1);
}

}  // namespace
}  // namespace lansuo
