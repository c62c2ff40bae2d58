// FindPicture: tolerances, background colour and point list, the whole find.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "exec/key_mouse.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_input_sink.h"
#include "fakes/fake_random.h"
#include "fakes/fake_screen.h"
#include "imagesearch/find_picture.h"
#include "imagesearch/test_pictures.h"

namespace lansuo {
namespace {

using testing::Pixels;

// Checks the width as soon as the picture is loaded, so a picture that failed to load fails the
// test here instead of showing up later as a miss.
PixelImage Image(const Pixels& p) {
  PixelImage image = testing::LoadedImage(p);
  EXPECT_EQ(image.Width(), p.width);
  return image;
}

TEST(Tolerances, FromAccuracyAndDeviation) {
  const std::pair<float, int32_t> table[] = {
      {1.0f, 0},   {0.95f, 12}, {0.9f, 25}, {0.8f, 50}, {0.5f, 127},
      {0.0f, 12},  {1.5f, 12},  {1e-8f, 12}, {-0.5f, 12}, {2e-7f, 254},
      {std::nextafter(1.0f, 2.0f), 12}, {std::numeric_limits<float>::quiet_NaN(), 12},
  };
  for (auto [accuracy, t] : table) {
    const Tolerances got = TolerancesFor(accuracy, "000000-000000");
    EXPECT_EQ(got.blue, t) << accuracy;
    EXPECT_EQ(got.green, t) << accuracy;
    EXPECT_EQ(got.red, t) << accuracy;
  }
  // The deviation adds to the tolerance per channel, read as six hex digits red, green, blue in
  // either case, with anything after them ignored. An empty string adds 5 to each channel, and a
  // short or non-hex string adds nothing.
  const struct {
    const char* deviation;
    int32_t red, green, blue;  // added to t
  } deviations[] = {
      {"", 5, 5, 5},          {"0a0B0c", 10, 11, 12}, {"0a0b0c-ffffff", 10, 11, 12},
      {"0a0b0", 0, 0, 0},     {"zz0000", 0, 0, 0},    {"ff0000-000000", 255, 0, 0},
  };
  for (const auto& d : deviations) {
    const Tolerances got = TolerancesFor(0.9f, d.deviation);
    // At 0.9 the base is 25, so "ff0000-000000" gives red 280: the sum is not capped at 255.
    EXPECT_EQ(got.red, 25 + d.red) << d.deviation;
    EXPECT_EQ(got.green, 25 + d.green) << d.deviation;
    EXPECT_EQ(got.blue, 25 + d.blue) << d.deviation;
  }
}

// The background is the colour the four corners share, and only when some other pixel differs from
// it. A picture of one colour, a 1 x 1 picture and an empty image have none.
TEST(Background, FromFourEqualCornersOfAPictureOfSeveralColours) {
  Pixels framed(10, 10, 255, 255, 255);
  framed.Set(4, 2, 1, 2, 3);
  framed.Set(7, 2, 4, 5, 6);
  framed.Set(3, 5, 255, 0, 0);
  framed.Set(5, 5, 255, 255, 255);  // the background colour inside: left out too
  EXPECT_EQ(BackgroundColour(Image(framed)), (Colour{255, 255, 255}));

  EXPECT_EQ(BackgroundColour(Image(Pixels(10, 10, 255, 255, 255))), std::nullopt)
      << "one colour throughout";
  EXPECT_EQ(BackgroundColour(Image(Pixels(1, 1, 9, 9, 9))), std::nullopt);
  EXPECT_EQ(BackgroundColour(PixelImage()), std::nullopt);
  for (auto [x, y] : {std::pair{0, 0}, {9, 0}, {0, 9}, {9, 9}}) {
    Pixels corner = framed;
    corner.Set(x, y, 0, 0, 0);
    EXPECT_EQ(BackgroundColour(Image(corner)), std::nullopt) << x << "," << y;
  }
}

TEST(PointList, AnchorIsTheFirstOtherPixelAndTheRestFollowInOrder) {
  Pixels framed(10, 10, 255, 255, 255);
  framed.Set(7, 2, 100, 150, 200);
  framed.Set(4, 3, 10, 250, 0);
  framed.Set(1, 6, 255, 255, 254);
  // Scanning rows from the top, (7,2) in row 2 comes before (4,3) and (1,6), so it becomes the
  // anchor. The near-white (1,6) is still listed although it lies within the tolerances of white.
  const PointList list = BuildPointList(Image(framed), Colour{255, 255, 255}, Tolerances{5, 10, 20});
  EXPECT_EQ(list.anchor_x, 7);
  EXPECT_EQ(list.anchor_y, 2);
  // The anchor's bounds are its colour plus each tolerance, then minus each, kept as int32 and not
  // clipped: 100+5, 150+10, 200+20, then 95, 140, 180.
  EXPECT_EQ(std::vector<int32_t>(list.anchor_bounds, list.anchor_bounds + 6),
            (std::vector<int32_t>{105, 160, 220, 95, 140, 180}));
  EXPECT_EQ(list.count, 2);
  // The other points are offsets from the anchor: (4,3) and (1,6) from (7,2) give dx -3, -6 and dy
  // 1, 4.
  EXPECT_EQ(list.dx, (std::vector<int32_t>{-3, -6}));
  EXPECT_EQ(list.dy, (std::vector<int32_t>{1, 4}));
  // Bounds of listed points are clipped to a byte. For (10, 250, 0) the upper 250+10 becomes 255
  // and the lower 0-20 becomes 0, and every upper of the near-white point is 255.
  EXPECT_EQ(list.upper, (std::vector<uint8_t>{15, 255, 20, 255, 255, 255}));
  EXPECT_EQ(list.lower, (std::vector<uint8_t>{5, 240, 0, 250, 245, 234}));

  // With one pixel apart from the background the list holds no other points, and the anchor stands
  // alone.
  Pixels single(6, 4, 0, 0, 0);
  single.Set(2, 1, 50, 60, 70);
  const PointList one = BuildPointList(Image(single), Colour{0, 0, 0}, Tolerances{});
  EXPECT_EQ(one.count, 0);
  EXPECT_EQ(one.anchor_x, 2);
  EXPECT_EQ(one.anchor_y, 1);
}

// A list built into one that held another picture's points (more of them,
// fewer, or none) is the list built afresh: nothing of the earlier one stays.
TEST(PointList, BuiltIntoAUsedListIsTheFreshList) {
  std::mt19937 random(4);
  Pixels many = testing::RandomPixels(30, 20, random);
  // Equal corners give the random picture a background, so nearly all of its 600 pixels become
  // points.
  for (auto [x, y] : {std::pair{0, 0}, {29, 0}, {0, 19}, {29, 19}}) many.Set(x, y, 9, 9, 9);
  Pixels few(10, 10, 9, 9, 9);
  few.Set(7, 2, 100, 150, 200);
  few.Set(4, 3, 10, 250, 0);
  Pixels none(8, 8, 9, 9, 9);
  const Tolerances t{5, 10, 20};
  PointList reused;
  // The list grows from nothing, shrinks, empties and grows again, and each time it is compared
  // field by field with a list built afresh.
  for (const Pixels* p : {&many, &few, &none, &many, &none, &few}) {
    const PixelImage image = Image(*p);
    BuildPointList(image, Colour{9, 9, 9}, t, reused);
    const PointList fresh = BuildPointList(image, Colour{9, 9, 9}, t);
    EXPECT_EQ(reused.anchor_x, fresh.anchor_x) << p->width;
    EXPECT_EQ(reused.anchor_y, fresh.anchor_y) << p->width;
    EXPECT_EQ(std::vector<int32_t>(reused.anchor_bounds, reused.anchor_bounds + 6),
              std::vector<int32_t>(fresh.anchor_bounds, fresh.anchor_bounds + 6))
        << p->width;
    EXPECT_EQ(reused.count, fresh.count) << p->width;
    EXPECT_EQ(reused.upper, fresh.upper) << p->width;
    EXPECT_EQ(reused.lower, fresh.lower) << p->width;
    EXPECT_EQ(reused.dx, fresh.dx) << p->width;
    EXPECT_EQ(reused.dy, fresh.dy) << p->width;
  }
}

// A screen of noise with copies of pictures in it.
struct Scene {
  Pixels screen;
  PixelImage screen_image;
};

TEST(FindLoadedPicture, PlainPictureWhereverItIs) {
  std::mt19937 random(1);
  Pixels screen = testing::RandomPixels(120, 80, random);
  // The two cuts are the first and the last place: 111 + 9 = 120 and 73 + 7 = 80 reach the right
  // and bottom edges exactly.
  const Pixels at_origin = screen.Cut(0, 0, 9, 7);
  const Pixels at_corner = screen.Cut(111, 73, 9, 7);
  const PixelImage s = Image(screen);
  PictureMatch m = FindLoadedPicture(Image(at_origin), s, "000000-000000", 1.0f, 0);
  EXPECT_TRUE(m.found);
  EXPECT_EQ(m.x, 0);
  EXPECT_EQ(m.y, 0);
  m = FindLoadedPicture(Image(at_corner), s, "000000-000000", 1.0f, 0);
  EXPECT_TRUE(m.found);
  EXPECT_EQ(m.x, 111);
  EXPECT_EQ(m.y, 73);
  // A picture one column wider than the 120-wide screen has no place, so even at a loose 0.5 the
  // miss reports -1, -1.
  m = FindLoadedPicture(Image(testing::RandomPixels(121, 5, random)), s, "000000-000000", 0.5f, 0);
  EXPECT_FALSE(m.found) << "wider than the screen";
  EXPECT_EQ(m.x, -1);
  EXPECT_EQ(m.y, -1);
}

TEST(FindLoadedPicture, ToleranceEdgeAt80Percent) {
  Pixels screen(40, 30, 100, 100, 100);
  Pixels picture(4, 3, 0, 0, 0);
  // Pixels have blue i, green 200 - i and red 7, so adding 50 later keeps every channel below 256.
  for (int32_t i = 0; i < 12; ++i) picture.Set(i % 4, i / 4, uint8_t(i), uint8_t(200 - i), 7);
  screen.Paste(picture, 20, 10);
  // Every screen pixel 50 away in one channel: found at 80 %, not at 81 %.
  for (int32_t i = 0; i < 12; ++i) screen.At(20 + i % 4, 10 + i / 4)[i % 3] += 50;
  const PixelImage s = Image(screen);
  const PixelImage p = Image(picture);
  // At 0.8 the tolerance is 50, which each pixel's one changed channel just meets. Accuracy 0.81
  // gives less than that, and 1.0 gives 0.
  EXPECT_TRUE(FindLoadedPicture(p, s, "000000-000000", 0.8f, 0).found);
  EXPECT_FALSE(FindLoadedPicture(p, s, "000000-000000", 0.81f, 0).found);
  EXPECT_FALSE(FindLoadedPicture(p, s, "000000-000000", 1.0f, 0).found);
}

TEST(FindLoadedPicture, FramedPictureMatchesOnItsSubjectAlone) {
  // The subject: a few colours in a white frame, white also inside it.
  Pixels picture(8, 6, 255, 255, 255);
  picture.Set(2, 1, 0, 0, 200);
  picture.Set(5, 1, 0, 200, 0);
  picture.Set(3, 3, 200, 0, 0);
  picture.Set(6, 4, 10, 20, 30);
  Pixels screen(50, 40, 90, 90, 90);
  // On the screen the frame (and the white hole) are grey: still found.
  for (auto [x, y] : {std::pair{2, 1}, {5, 1}, {3, 3}, {6, 4}}) {
    const uint8_t* c = picture.At(x, y);
    screen.Set(30 + x, 20 + y, c[0], c[1], c[2]);
  }
  const PixelImage s = Image(screen);
  // White corners make white the background, so only the four coloured pixels are compared and the
  // grey frame and hole do not matter.
  PictureMatch m = FindLoadedPicture(Image(picture), s, "000000-000000", 1.0f, 0);
  EXPECT_TRUE(m.found);
  EXPECT_EQ(m.x, 30);
  EXPECT_EQ(m.y, 20);
  // With one corner changed the picture has no background: all pixels count.
  picture.Set(7, 5, 1, 1, 1);
  // Corner (7,5) now differs, so there is no background and every white pixel must match the grey
  // screen.
  EXPECT_FALSE(FindLoadedPicture(Image(picture), s, "000000-000000", 1.0f, 0).found);
  // Only the subject's single pixel: anchored alone.
  Pixels dot(5, 5, 255, 255, 255);
  dot.Set(4, 4, 255, 255, 255);
  dot.Set(2, 3, 10, 20, 30);
  m = FindLoadedPicture(Image(dot), s, "000000-000000", 1.0f, 0);
  EXPECT_TRUE(m.found);
  // The dot's one subject pixel sits on the screen at (36,24), that is (6,4) of the picture pasted
  // at (30,20). Its place (2,3) in the dot puts the dot at (34,21).
  EXPECT_EQ(m.x, 36 - 2);
  EXPECT_EQ(m.y, 24 - 3);
  // ...but never with the picture's frame outside the screen.
  Pixels near_edge(50, 40, 90, 90, 90);
  near_edge.Set(1, 1, 10, 20, 30);
  // Colour at (1,1) would put the dot's corner at (-1,-2), off the screen, so there is no match.
  EXPECT_FALSE(FindLoadedPicture(Image(dot), Image(near_edge), "000000-000000", 1.0f, 0).found);
}

TEST(FindPicture, LoadsBothAndReleasesTheScreenAfterAFindWhenAsked) {
  std::mt19937 random(9);
  const Pixels screen = testing::RandomPixels(64, 48, random);
  const std::string capture = testing::Bmp24(screen);
  const std::string picture = testing::Png(screen.Cut(10, 20, 6, 5));
  PixelImage held;
  // With false the decoded screen stays in `held` after the find. With true it is released, but
  // only after a hit.
  PictureMatch m = FindPicture(picture, capture, "000000-000000", 1.0f, 0, held, false);
  EXPECT_TRUE(m.found);
  EXPECT_EQ(m.x, 10);
  EXPECT_EQ(m.y, 20);
  EXPECT_EQ(held.Width(), 64) << "kept";
  m = FindPicture(picture, capture, "000000-000000", 1.0f, 0, held, true);
  EXPECT_TRUE(m.found);
  EXPECT_EQ(held.Width(), 0) << "released after the find";
  m = FindPicture(testing::Png(testing::RandomPixels(6, 5, random)), capture, "000000-000000",
                  1.0f, 0, held, true);
  EXPECT_FALSE(m.found);
  EXPECT_EQ(held.Width(), 64) << "kept when nothing was found";

  // An empty or cut picture, or an empty or cut capture, gives the miss -1, -1.
  for (const auto& [p, s] : {std::pair<std::string, std::string>{"", capture},
                             {picture.substr(0, 20), capture},
                             {picture, ""},
                             {picture, capture.substr(0, 100)}}) {
    m = FindPicture(p, s, "000000-000000", 1.0f, 0, held, false);
    EXPECT_FALSE(m.found);
    EXPECT_EQ(m.x, -1);
    EXPECT_EQ(m.y, -1);
  }
}

// A run's KeyMouse hands the run's stop to the search: once F8 has stopped
// the run, a search finds nothing, even what is on the screen.
TEST(FindPicture, KeyMouseSearchEndsWithTheRunsStop) {
  std::mt19937 random(4);
  const Pixels screen = testing::RandomPixels(64, 48, random);
  const std::string capture = testing::Bmp24(screen);
  const std::string picture = testing::Bmp24(screen.Cut(30, 40, 6, 5));
  testing::FakeInputSink sink;
  testing::FakeClock clock;
  testing::FakeRandom draws;
  std::stop_source run;
  Pacer pacer(clock, run.get_token());
  testing::FakeScreen display;
  KeyMouse key_mouse(sink, display, pacer, draws);
  PictureMatch m = key_mouse.FindPicture(picture, capture, "000000-000000", 1.0f, 0);
  EXPECT_TRUE(m.found);
  EXPECT_EQ(m.x, 30);
  // Once the run is stopped, the same search on the same capture misses.
  run.request_stop();
  m = key_mouse.FindPicture(picture, capture, "000000-000000", 1.0f, 0);
  EXPECT_FALSE(m.found);
  EXPECT_EQ(m.x, -1);
}

}  // namespace
}  // namespace lansuo
