// The two search routines against a brute-force reading of the matching rule,
// with every set of vector instructions the processor has. Screens are held
// in buffers of exactly their size, so AddressSanitizer reports any read
// outside the capture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "imagesearch/find_picture.h"
#include "imagesearch/search_routines.h"
#include "imagesearch/search_scan.h"
#include "imagesearch/test_pictures.h"

namespace lansuo {
namespace {

using testing::Pixels;

struct Found {
  bool found = false;
  int32_t x = -1;
  int32_t y = -1;
  bool operator==(const Found&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Found& f) {
  return f.found ? out << "found " << f.x << "," << f.y : out << "not found";
}

// The plain rule: every picture pixel within the tolerances of the screen
// pixel under it; the first such place, rows from the top, left to right.
Found ReferencePlain(const Pixels& screen, const Pixels& picture, const int32_t t[3]) {
  for (int32_t y = 0; y + picture.height <= screen.height; ++y) {
    for (int32_t x = 0; x + picture.width <= screen.width; ++x) {
      bool match = true;
      for (int32_t py = 0; py < picture.height && match; ++py) {
        for (int32_t px = 0; px < picture.width && match; ++px) {
          for (int c = 0; c < 3 && match; ++c) {
            match = std::abs(screen.At(x + px, y + py)[c] - picture.At(px, py)[c]) <= t[c];
          }
        }
      }
      if (match) return {true, x, y};
    }
  }
  return {};
}

struct Points {
  int32_t width = 0, height = 0, ax = 0, ay = 0;
  int32_t upper[3] = {0, 0, 0}, lower[3] = {0, 0, 0};  // blue, green, red
  std::vector<uint8_t> up, low;
  std::vector<int32_t> dx, dy;
  int32_t count() const { return static_cast<int32_t>(dx.size()); }
};

bool Within(const uint8_t* p, const int32_t lo[3], const int32_t hi[3]) {
  for (int c = 0; c < 3; ++c) {
    if (p[c] < lo[c] || p[c] > hi[c]) return false;
  }
  return true;
}

// The point rule: the anchor and every entry within its bounds, every point
// inside the screen and the whole picture inside it too.
Found ReferencePoints(const Pixels& screen, const Points& pl) {
  for (int32_t y = 0; y < screen.height; ++y) {
    for (int32_t x = 0; x < screen.width; ++x) {
      if (x - pl.ax < 0 || y - pl.ay < 0 || x - pl.ax + pl.width > screen.width ||
          y - pl.ay + pl.height > screen.height) {
        continue;
      }
      bool match = Within(screen.At(x, y), pl.lower, pl.upper);
      for (int32_t k = 0; k < pl.count() && match; ++k) {
        const int32_t px = x + pl.dx[size_t(k)], py = y + pl.dy[size_t(k)];
        if (px < 0 || py < 0 || px >= screen.width || py >= screen.height) {
          match = false;
          break;
        }
        const int32_t lo[3] = {pl.low[3 * size_t(k)], pl.low[3 * size_t(k) + 1], pl.low[3 * size_t(k) + 2]};
        const int32_t hi[3] = {pl.up[3 * size_t(k)], pl.up[3 * size_t(k) + 1], pl.up[3 * size_t(k) + 2]};
        match = Within(screen.At(px, py), lo, hi);
      }
      if (match) return {true, x, y};
    }
  }
  return {};
}

Found RunPlain(const Pixels& screen, const Pixels& picture, const int32_t t[3]) {
  Found f;
  f.found = SearchPicture(screen.bgr.data(), picture.bgr.data(), screen.width, screen.height,
                          picture.width, picture.height, t[0], t[1], t[2], 0, &f.x, &f.y) == 1;
  return f;
}

Found RunPoints(const Pixels& screen, const Points& pl) {
  Found f;
  f.found = SearchPoints(screen.bgr.data(), screen.width, screen.height, pl.width, pl.height, pl.ax,
                         pl.ay, pl.upper[0], pl.upper[1], pl.upper[2], pl.lower[0], pl.lower[1],
                         pl.lower[2], pl.count(), pl.up.data(), pl.low.data(), pl.dx.data(),
                         pl.dy.data(), &f.x, &f.y, 0) == 1;
  return f;
}

std::vector<SearchVector> VectorsHere() {
  std::vector<SearchVector> all;
  for (SearchVector v : {SearchVector::kScalar, SearchVector::kSse2, SearchVector::kAvx2,
                         SearchVector::kAvx512}) {
    SetSearchVector(v);
    if (ActiveSearchVector() == v) all.push_back(v);
  }
  SetSearchVector(SearchVector::kAuto);
  return all;
}

class SearchRoutines : public ::testing::TestWithParam<SearchVector> {
 protected:
  void SetUp() override { SetSearchVector(GetParam()); }
  void TearDown() override { SetSearchVector(SearchVector::kAuto); }
};

// Screens that make near misses common: few colours, or small values around
// the tolerance edges, or noise.
Pixels RandomScreen(int32_t w, int32_t h, std::mt19937& random) {
  Pixels s(w, h);
  const auto kind = static_cast<uint32_t>(random() % 3);
  const uint8_t palette[3][3] = {{255, 255, 255}, {30, 30, 30}, {200, 120, 40}};
  for (size_t i = 0; i < s.bgr.size(); i += 3) {
    if (kind == 0) {
      const uint8_t* c = palette[random() % 3];
      std::copy(c, c + 3, s.bgr.begin() + long(i));
    } else {
      for (size_t c = 0; c < 3; ++c) {
        s.bgr[i + c] = static_cast<uint8_t>(kind == 1 ? 100 + random() % 8 : random());
      }
    }
  }
  return s;
}

int32_t RandomTolerance(std::mt19937& random) {
  const int32_t choices[] = {0, 0, 1, 2, 3, 5, 25, 128, 255, 300};
  return choices[random() % std::size(choices)];
}

// A piece of the screen, pasted again elsewhere and nudged within (or just
// beyond) the tolerances, so that both the first place and the edges count.
Pixels PlantPicture(Pixels& screen, const int32_t t[3], std::mt19937& random) {
  const int32_t pw = 1 + int32_t(random() % uint32_t(std::min(screen.width, 9)));
  const int32_t ph = 1 + int32_t(random() % uint32_t(std::min(screen.height, 6)));
  const int32_t x = int32_t(random() % uint32_t(screen.width - pw + 1));
  const int32_t y = int32_t(random() % uint32_t(screen.height - ph + 1));
  Pixels picture = screen.Cut(x, y, pw, ph);
  if (random() % 2) {
    screen.Paste(picture, int32_t(random() % uint32_t(screen.width - pw + 1)),
                 int32_t(random() % uint32_t(screen.height - ph + 1)));
  }
  if (random() % 2) {
    for (size_t i = 0; i < picture.bgr.size(); ++i) {
      const int32_t nudge = int32_t(random() % uint32_t(std::min(t[i % 3], 3) + 2)) - 1;
      picture.bgr[i] = static_cast<uint8_t>(std::clamp(picture.bgr[i] + nudge, 0, 255));
    }
  }
  return picture;
}

TEST_P(SearchRoutines, PlainAgreesWithTheRule) {
  std::mt19937 random(100 + uint32_t(GetParam()));
  int found = 0;
  for (int round = 0; round < 1500; ++round) {
    const int32_t w = 1 + int32_t(random() % 150), h = 1 + int32_t(random() % 20);
    Pixels screen = RandomScreen(w, h, random);
    int32_t t[3] = {RandomTolerance(random), 0, 0};
    t[1] = random() % 2 ? t[0] : RandomTolerance(random);
    t[2] = random() % 2 ? t[0] : RandomTolerance(random);
    const Pixels picture = PlantPicture(screen, t, random);
    const Found expected = ReferencePlain(screen, picture, t);
    ASSERT_EQ(RunPlain(screen, picture, t), expected)
        << "round " << round << ": screen " << w << "x" << h << ", picture " << picture.width
        << "x" << picture.height << ", tolerances " << t[0] << " " << t[1] << " " << t[2];
    found += expected.found;
  }
  EXPECT_GT(found, 500);
  EXPECT_LT(found, 1500);
}

// Point lists as FindPicture builds them (a random subject in a frame), and
// lists of any shape, anchors outside the picture included.
Points RandomPoints(const Pixels& screen, std::mt19937& random) {
  Points pl;
  const int32_t t = RandomTolerance(random);
  if (random() % 2) {
    const int32_t pw = 1 + int32_t(random() % uint32_t(std::min(screen.width, 9)));
    const int32_t ph = 1 + int32_t(random() % uint32_t(std::min(screen.height, 6)));
    Pixels picture = screen.Cut(int32_t(random() % uint32_t(screen.width - pw + 1)),
                                int32_t(random() % uint32_t(screen.height - ph + 1)), pw, ph);
    const uint8_t* corner = picture.At(0, 0);
    const Colour bg{corner[0], corner[1], corner[2]};
    for (int32_t i = 0; i < pw * ph; ++i) {
      if (random() % 3 == 0) picture.Set(i % pw, i / pw, bg.blue, bg.green, bg.red);
    }
    const PixelImage image = testing::LoadedImage(picture);
    const PointList list = BuildPointList(image, bg, Tolerances{t, t, t});
    pl.width = pw;
    pl.height = ph;
    pl.ax = list.anchor_x;
    pl.ay = list.anchor_y;
    for (int c = 0; c < 3; ++c) {
      pl.upper[c] = list.anchor_bounds[c];
      pl.lower[c] = list.anchor_bounds[3 + c];
    }
    pl.up = list.upper;
    pl.low = list.lower;
    pl.dx = list.dx;
    pl.dy = list.dy;
    return pl;
  }
  pl.width = 1 + int32_t(random() % 8);
  pl.height = 1 + int32_t(random() % 5);
  pl.ax = int32_t(random() % uint32_t(pl.width + 4)) - 2;
  pl.ay = int32_t(random() % uint32_t(pl.height + 4)) - 2;
  auto bounds = [&](int32_t& lo, int32_t& hi) {
    const int32_t centre = int32_t(random() % 256);
    lo = std::max(centre - t, 0);
    hi = std::min(centre + t, 255);
  };
  for (int c = 0; c < 3; ++c) bounds(pl.lower[c], pl.upper[c]);
  const int32_t count = int32_t(random() % 6);
  for (int32_t k = 0; k < count; ++k) {
    pl.dx.push_back(int32_t(random() % 13) - 6);
    pl.dy.push_back(int32_t(random() % 9) - 4);
    for (int c = 0; c < 3; ++c) {
      int32_t lo, hi;
      bounds(lo, hi);
      pl.low.push_back(uint8_t(lo));
      pl.up.push_back(uint8_t(hi));
    }
  }
  return pl;
}

TEST_P(SearchRoutines, PointListAgreesWithTheRule) {
  std::mt19937 random(200 + uint32_t(GetParam()));
  int found = 0;
  for (int round = 0; round < 1500; ++round) {
    const int32_t w = 1 + int32_t(random() % 150), h = 1 + int32_t(random() % 20);
    const Pixels screen = RandomScreen(w, h, random);
    const Points pl = RandomPoints(screen, random);
    const Found expected = ReferencePoints(screen, pl);
    ASSERT_EQ(RunPoints(screen, pl), expected)
        << "round " << round << ": screen " << w << "x" << h << ", anchor " << pl.ax << ","
        << pl.ay << ", count " << pl.count();
    found += expected.found;
  }
  EXPECT_GT(found, 300);
}

TEST_P(SearchRoutines, LargeScreensFirstOfTwoCopiesAndTheLastPlace) {
  std::mt19937 random(7);
  Pixels screen = testing::DesktopPixels(640, 360, 5);
  const int32_t exact[3] = {0, 0, 0};
  const int32_t loose[3] = {25, 25, 25};
  for (auto [w, h] : {std::pair{16, 16}, {64, 64}, {200, 150}, {640, 360}, {1, 1}}) {
    const Pixels last = screen.Cut(640 - w, 360 - h, w, h);
    EXPECT_EQ(RunPlain(screen, last, exact), ReferencePlain(screen, last, exact)) << w;
    EXPECT_EQ(RunPlain(screen, last, loose), ReferencePlain(screen, last, loose)) << w;
  }
  const Pixels noise = testing::RandomPixels(12, 9, random);
  screen.Paste(noise, 600, 300);
  screen.Paste(noise, 20, 300);
  screen.Paste(noise, 628, 20);
  EXPECT_EQ(RunPlain(screen, noise, exact), (Found{true, 628, 20}));
}

TEST_P(SearchRoutines, RefusesWhatCannotMatch) {
  const Pixels screen(20, 10, 5, 5, 5);
  const Pixels picture(3, 3, 5, 5, 5);
  const int32_t fine[3] = {0, 0, 0};
  EXPECT_TRUE(RunPlain(screen, picture, fine).found);
  const int32_t negative[3] = {0, -1, 0};
  EXPECT_FALSE(RunPlain(screen, picture, negative).found);
  int32_t x = 7, y = 8;
  EXPECT_EQ(SearchPicture(nullptr, picture.bgr.data(), 20, 10, 3, 3, 0, 0, 0, 0, &x, &y), 0);
  EXPECT_EQ(SearchPicture(screen.bgr.data(), picture.bgr.data(), 20, 10, 0, 3, 0, 0, 0, 0, &x, &y), 0);
  EXPECT_EQ(SearchPicture(screen.bgr.data(), picture.bgr.data(), 2, 10, 3, 3, 0, 0, 0, 0, &x, &y), 0);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
  // Anchor bounds upside down, or beyond a byte: nothing matches.
  EXPECT_EQ(SearchPoints(screen.bgr.data(), 20, 10, 1, 1, 0, 0, 4, 9, 9, 5, 0, 0, 0, nullptr,
                         nullptr, nullptr, nullptr, &x, &y, 0), 0);
  EXPECT_EQ(SearchPoints(screen.bgr.data(), 20, 10, 1, 1, 0, 0, 300, 9, 9, 256, 0, 0, 0, nullptr,
                         nullptr, nullptr, nullptr, &x, &y, 0), 0);
  EXPECT_EQ(SearchPoints(screen.bgr.data(), 20, 10, 1, 1, 0, 0, 300, 9, 9, 0, 0, 0, 0, nullptr,
                         nullptr, nullptr, nullptr, &x, &y, 0), 1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(SearchPoints(screen.bgr.data(), 20, 10, 1, 1, 0, 0, 9, 9, 9, 0, 0, 0, 2, nullptr,
                         nullptr, nullptr, nullptr, &x, &y, 0), 0) << "missing lists";
}

// The screens that used to cost a full compare of the picture at every
// position: one flat colour, and a picture of that colour but for one pixel in
// its last corner, found only at the last place. Plain, and in a frame of
// another colour (the point list); with exact colours and with a tolerance.
struct Unlucky {
  Pixels screen;
  Pixels picture;
  int32_t x = 0, y = 0;  // where it is
};

Unlucky UnluckyScreen(bool framed) {
  Unlucky u;
  u.screen = Pixels(1920, 1080, 200, 200, 200);
  u.picture = Pixels(200, 150, 200, 200, 200);
  if (framed) {
    u.picture = Pixels(200, 150, 48, 40, 32);
    u.picture.Paste(Pixels(198, 148, 200, 200, 200), 1, 1);
  }
  u.picture.Set(framed ? 198 : 199, framed ? 148 : 149, 0, 0, 0);
  u.x = 1920 - 200;
  u.y = 1080 - 150;
  u.screen.Paste(u.picture, u.x, u.y);
  return u;
}

Found Find(const Unlucky& u, float accuracy, std::stop_token stop = {}) {
  const PixelImage screen = testing::LoadedImage(u.screen);
  const PixelImage picture = testing::LoadedImage(u.picture);
  EXPECT_EQ(screen.Width(), u.screen.width);
  EXPECT_EQ(picture.Width(), u.picture.width);
  const PictureMatch m = FindLoadedPicture(picture, screen, "000000-000000", accuracy, 0, stop);
  return {m.found, m.x, m.y};
}

TEST_P(SearchRoutines, UnluckyFlatScreensFoundAtTheLastPlace) {
  for (bool framed : {false, true}) {
    const Unlucky u = UnluckyScreen(framed);
    for (float accuracy : {1.0f, 0.9f}) {
      EXPECT_EQ(Find(u, accuracy), (Found{true, u.x, u.y})) << framed << " " << accuracy;
    }
  }
}

// Stripes with scattered flaws, and the picture the clean stripes: half the
// positions pass every probe and fail only at a flaw somewhere inside, a
// different point at each. Exact searches of this kind go over to rolling
// hashes; whichever way, the answer is the rule's.
TEST_P(SearchRoutines, FlawedStripesAgreeWithTheRule) {
  std::mt19937 random(31);
  for (int round = 0; round < 2; ++round) {
    Pixels screen(400, 300);
    for (int32_t y = 0; y < screen.height; ++y) {
      for (int32_t x = 0; x < screen.width; ++x) {
        const bool odd = ((x + (random() % 100 == 0)) & 1) != 0;
        screen.Set(x, y, odd ? 250 : 20, 120, odd ? 10 : 240);
      }
    }
    Pixels clean(40, 30);
    for (int32_t y = 0; y < clean.height; ++y) {
      for (int32_t x = 0; x < clean.width; ++x) {
        clean.Set(x, y, x & 1 ? 250 : 20, 120, x & 1 ? 10 : 240);
      }
    }
    const int32_t at_x = round == 0 ? 360 : int32_t(random() % 360);
    const int32_t at_y = round == 0 ? 270 : 200 + int32_t(random() % 70);
    screen.Paste(clean, at_x & ~1, at_y);
    const int32_t exact[3] = {0, 0, 0};
    const int32_t loose[3] = {3, 3, 3};
    EXPECT_EQ(RunPlain(screen, clean, exact), ReferencePlain(screen, clean, exact)) << round;
    EXPECT_EQ(RunPlain(screen, clean, loose), ReferencePlain(screen, clean, loose)) << round;
  }
}

// A stop requested before the search gives "not found" at once, wherever the
// picture is; a search not stopped still finds it.
TEST_P(SearchRoutines, AStopEndsTheSearchNotFound) {
  std::stop_source stop;
  stop.request_stop();
  for (bool framed : {false, true}) {
    const Unlucky u = UnluckyScreen(framed);
    EXPECT_EQ(Find(u, 1.0f, stop.get_token()), Found{}) << framed;
  }
  const Pixels screen(20, 10, 5, 5, 5);
  const Pixels picture(3, 3, 5, 5, 5);
  int32_t x = -1, y = -1;
  EXPECT_EQ(SearchPicture(screen.bgr.data(), picture.bgr.data(), 20, 10, 3, 3, 0, 0, 0, 0, &x, &y,
                          stop.get_token()), 0);
  EXPECT_EQ(SearchPoints(screen.bgr.data(), 20, 10, 1, 1, 0, 0, 9, 9, 9, 0, 0, 0, 0, nullptr,
                         nullptr, nullptr, nullptr, &x, &y, 0, stop.get_token()), 0);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(SearchPicture(screen.bgr.data(), picture.bgr.data(), 20, 10, 3, 3, 0, 0, 0, 0, &x, &y,
                          std::stop_source().get_token()), 1);
}

// The vector sifts that find a picture's points outside its common colours
// agree with the plain one on how many there are and which are written, also
// for the last few points of a buffer of exactly their size.
TEST_P(SearchRoutines, SiftsFindThePointsOutsideTheRanges) {
  std::mt19937 random(41);
  for (int round = 0; round < 200; ++round) {
    const size_t count = random() % 300;
    std::vector<uint8_t> colours(3 * count);
    for (uint8_t& b : colours) b = static_cast<uint8_t>(random() % 4 ? 0x40 + random() % 16 : random());
    scan::Probe ranges[3];
    scan::ProbePattern patterns[3];
    const int range_count = 1 + int(random() % 3);
    for (int k = 0; k < range_count; ++k) {
      for (int c = 0; c < 3; ++c) {
        ranges[k].lo[c] = static_cast<uint8_t>(k == 0 ? 0x40 : random() % 256);
        ranges[k].hi[c] = static_cast<uint8_t>(ranges[k].lo[c] + random() % 32);
      }
      patterns[k] = scan::PatternOf(ranges[k]);
    }
    std::vector<uint32_t> outside;
    for (size_t i = 0; i < count; ++i) {
      bool in = false;
      for (int k = 0; k < range_count; ++k) in = in || scan::ProbeMatches(ranges[k], &colours[3 * i]);
      if (!in) outside.push_back(uint32_t(i));
    }
    const size_t every = 1 + random() % 3, room = random() % 40;
    std::vector<uint32_t> expected;
    for (size_t j = 0; j < outside.size() && expected.size() < room; j += every) {
      expected.push_back(outside[j]);
    }
    std::vector<uint32_t> out(room);
    scan::SiftJob job;
    job.colours = colours.data();
    job.count = count;
    job.ranges = ranges;
    job.patterns = patterns;
    job.range_count = range_count;
    job.every = every;
    job.out = out.data();
    job.room = room;
    size_t total = 0;
    switch (GetParam()) {
      case SearchVector::kSse2: total = scan::SiftSse2(job); break;
      case SearchVector::kAvx2: total = scan::SiftAvx2(job); break;
      case SearchVector::kAvx512: total = scan::SiftAvx512(job); break;
      default: total = scan::SiftScalar(job); break;
    }
    ASSERT_EQ(total, outside.size()) << "round " << round;
    out.resize(job.written);
    ASSERT_EQ(out, expected) << "round " << round << ", every " << every;
  }
}

std::string VectorName(const ::testing::TestParamInfo<SearchVector>& param) {
  switch (param.param) {
    case SearchVector::kSse2: return "Sse2";
    case SearchVector::kAvx2: return "Avx2";
    case SearchVector::kAvx512: return "Avx512";
    default: return "Scalar";
  }
}

INSTANTIATE_TEST_SUITE_P(Vectors, SearchRoutines, ::testing::ValuesIn(VectorsHere()), VectorName);

}  // namespace
}  // namespace lansuo
