// GoogleTest comes before the X11 headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include <X11/extensions/Xrandr.h>
#include <X11/extensions/XTest.h>

#include <bit>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/x11/x11_platform.h"
#include "support/hook_log.h"
#include "support/input_records.h"
#include "support/x11_fixture.h"

namespace lansuo {
namespace {

using namespace lansuo::testing;
using namespace std::chrono_literals;

struct Rgb {
  uint8_t r, g, b;
};

uint32_t Le32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return v;
}

// What the screen should show, drawn both on the server and in memory: a
// window over the whole screen, filled with rectangles of known colours.
class Canvas {
 public:
  Canvas(XClient& client, int width, int height)
      : client_(client), width_(width), height_(height),
        model_(static_cast<size_t>(width) * height * 3, 0) {
    window_ = client.OpenWindow(0, 0, width, height, 0);
    gc_ = XCreateGC(client.get(), window_, 0, nullptr);
    visual_ = DefaultVisual(client.get(), DefaultScreen(client.get()));
  }
  ~Canvas() { XFreeGC(client_.get(), gc_); }

  void Fill(int x, int y, int w, int h, Rgb colour) {
    XSetForeground(client_.get(), gc_, PixelOf(colour));
    XFillRectangle(client_.get(), window_, gc_, x, y, static_cast<unsigned>(w),
                   static_cast<unsigned>(h));
    for (int row = y; row < y + h && row < height_; ++row) {  // the server clips too
      for (int col = x; col < x + w && col < width_; ++col) {
        uint8_t* p = &model_[(static_cast<size_t>(row) * width_ + col) * 3];
        p[0] = colour.b;
        p[1] = colour.g;
        p[2] = colour.r;
      }
    }
  }

  void Finish() { XSync(client_.get(), False); }

  // The model as a BMP file of `w` x `h` from the top-left corner; what lies
  // beyond the screen is black.
  std::string Bmp(int w, int h) const {
    size_t stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
    std::string bmp(54 + stride * h, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<uint32_t>(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, static_cast<uint32_t>(stride * h));
    for (int y = 0; y < h && y < height_; ++y) {
      size_t row = 54 + static_cast<size_t>(h - 1 - y) * stride;
      for (int x = 0; x < w && x < width_; ++x) {
        std::memcpy(&bmp[row + static_cast<size_t>(x) * 3],
                    &model_[(static_cast<size_t>(y) * width_ + x) * 3], 3);
      }
    }
    return bmp;
  }

 private:
  // The pixel value of a colour in the screen's visual. Channels are 0 or
  // 255, or any value on visuals with 8 bits or more per channel: either
  // way the capture must give back exactly the colour asked for.
  uint32_t PixelOf(Rgb c) const {
    auto channel = [](uint8_t v, unsigned long mask) -> uint32_t {
      int bits = std::popcount(mask);
      int shift = std::countr_zero(mask);
      uint32_t value = bits <= 8 ? (v >> (8 - bits)) : (uint32_t{v} << (bits - 8)) | (v >> (16 - bits));
      return value << shift;
    };
    return channel(c.r, visual_->red_mask) | channel(c.g, visual_->green_mask) |
           channel(c.b, visual_->blue_mask);
  }

  XClient& client_;
  int width_;
  int height_;
  std::vector<uint8_t> model_;
  Window window_;
  GC gc_;
  Visual* visual_;
};

void DrawPattern(Canvas& canvas, int w, int h, bool pure_colours_only) {
  const Rgb pure[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0},
                      {0, 255, 255}, {255, 0, 255}, {255, 255, 255}};
  const Rgb mixed[] = {{0x12, 0x34, 0x56}, {0xFE, 0x01, 0x80}, {0x7F, 0xC3, 0x09}};
  int i = 0;
  auto next = [&]() -> Rgb {
    ++i;
    if (!pure_colours_only && i % 3 == 0) return mixed[(i / 3) % 3];
    return pure[i % 7];
  };
  // Bands that tell rows and columns apart, then the four corner pixels.
  for (int y = 0; y < h; y += 37) canvas.Fill(0, y, w, 11, next());
  for (int x = 0; x < w; x += 53) canvas.Fill(x, 0, 7, h, next());
  canvas.Fill(w / 3, h / 4, w / 2, h / 3, next());
  canvas.Fill(0, 0, 1, 1, next());
  canvas.Fill(w - 1, 0, 1, 1, next());
  canvas.Fill(0, h - 1, 1, 1, next());
  canvas.Fill(w - 1, h - 1, 1, 1, next());
  canvas.Finish();
}

struct CaptureCase {
  int depth;
  CaptureMethod method;
  const char* name;
};

void PrintTo(const CaptureCase& c, std::ostream* out) { *out << c.name; }

class CaptureTest : public ::testing::TestWithParam<CaptureCase> {};

// The capture is the exact BMP of what the screen shows, the bottom row
// first, through shared memory and through the plain request alike.
TEST_P(CaptureTest, CaptureIsTheScreenAsABottomUpBmp) {
  const CaptureCase& c = GetParam();
  Xvfb server(Xvfb::Screen(1366, 768, c.depth));
  ASSERT_TRUE(server.running()) << server.error();
  XClient client(server.display());
  Canvas canvas(client, 1366, 768);
  DrawPattern(canvas, 1366, 768, c.depth == 16);
  auto screen = OpenOn(server, OpenX11Screen, c.method);
  ASSERT_TRUE(screen);
  ScreenSize size = screen->GetDisplaySize();
  ASSERT_EQ(size.width, 1366);
  ASSERT_EQ(size.height, 768);
  std::string bmp = screen->CaptureScreen(size.width, size.height);
  // A 1366-pixel row is 4098 bytes and 2 of padding.
  EXPECT_EQ(bmp.size(), 3148854u);
  EXPECT_EQ(Le32(bmp, 2), 3148854u);
  EXPECT_EQ(Le32(bmp, 34), 3148800u);
  ASSERT_TRUE(bmp == canvas.Bmp(1366, 768));
  // The second capture reuses what the first one set up.
  ASSERT_TRUE(screen->CaptureScreen(1366, 768) == bmp);
}

INSTANTIATE_TEST_SUITE_P(
    Visuals, CaptureTest,
    ::testing::Values(CaptureCase{24, CaptureMethod::kAuto, "depth24_shm"},
                      CaptureCase{24, CaptureMethod::kGetImage, "depth24_getimage"},
                      CaptureCase{16, CaptureMethod::kAuto, "depth16_shm"},
                      CaptureCase{30, CaptureMethod::kGetImage, "depth30_getimage"}),
    [](const auto& test) { return std::string(test.param.name); });

// A 1024x768 screen showing the pattern, and the screen piece on it.
class ScreenTest : public XServerTest {
 protected:
  ScreenTest() : XServerTest(Xvfb::Screen(1024, 768)) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(XServerTest::SetUp());
    canvas_ = std::make_unique<Canvas>(*client_, 1024, 768);
    DrawPattern(*canvas_, 1024, 768, false);
  }

  std::unique_ptr<Screen> screen_ = OpenOn(server_, OpenX11Screen, CaptureMethod::kAuto);
  std::unique_ptr<Canvas> canvas_;
};

TEST_F(ScreenTest, PartsAndMoreThanTheScreen) {
  // Sizes that change between captures, some past the screen's edge.
  for (auto [w, h] : {std::pair{100, 50}, {1025, 770}, {1, 1}, {2000, 3}, {1024, 768}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    ASSERT_TRUE(screen_->CaptureScreen(w, h) == canvas_->Bmp(w, h));
  }
}

TEST_F(ScreenTest, SizesThatMakeNoPictureGiveNothing) {
  EXPECT_EQ(screen_->CaptureScreen(0, 768), "");
  EXPECT_EQ(screen_->CaptureScreen(1024, 0), "");
  EXPECT_EQ(screen_->CaptureScreen(-5, 10), "");
  EXPECT_EQ(screen_->CaptureScreen(100000, 100000), "");  // 30 GB: refused, not allocated
}

TEST(ScreenWithoutExtensionsTest, WithoutRandrTheWholeScreenCounts) {
  Xvfb server(Xvfb::Without("RANDR", 800, 600));
  ASSERT_TRUE(server.running()) << server.error();
  auto screen = OpenOn(server, OpenX11Screen, CaptureMethod::kAuto);
  ASSERT_TRUE(screen);
  ScreenSize size = screen->GetDisplaySize();
  EXPECT_EQ(size.width, 800);
  EXPECT_EQ(size.height, 600);
}

TEST(ScreenWithoutExtensionsTest, WithoutSharedMemoryTheCaptureIsTheSame) {
  Xvfb server(Xvfb::Without("MIT-SHM", 640, 480));
  ASSERT_TRUE(server.running()) << server.error();
  XClient client(server.display());
  Canvas canvas(client, 640, 480);
  DrawPattern(canvas, 640, 480, false);
  auto screen = OpenOn(server, OpenX11Screen, CaptureMethod::kAuto);
  ASSERT_TRUE(screen);
  ASSERT_TRUE(screen->CaptureScreen(640, 480) == canvas.Bmp(640, 480));
}

// Shows the first output in a mode of `width` x `height` at (x, y) of the
// root window and makes it the primary output, as a change of the display
// settings does. True once the server has taken it.
bool ShowPrimaryOutput(XClient& client, int x, int y, int width, int height) {
  Display* d = client.get();
  XRRScreenResources* res = XRRGetScreenResourcesCurrent(d, client.root());
  if (!res || res->noutput < 1 || res->ncrtc < 1) {
    if (res) XRRFreeScreenResources(res);
    return false;
  }
  RRMode mode = None;
  for (int i = 0; i < res->nmode; ++i) {
    if (static_cast<int>(res->modes[i].width) == width &&
        static_cast<int>(res->modes[i].height) == height) {
      mode = res->modes[i].id;
    }
  }
  RROutput output = res->outputs[0];
  if (mode == None) {
    std::string name = std::to_string(width) + "x" + std::to_string(height);
    XRRModeInfo info{};
    info.width = static_cast<unsigned>(width);
    info.height = static_cast<unsigned>(height);
    info.name = name.data();
    info.nameLength = static_cast<unsigned>(name.size());
    mode = XRRCreateMode(d, client.root(), &info);
  }
  XRRAddOutputMode(d, output, mode);
  bool set = XRRSetCrtcConfig(d, res, res->crtcs[0], CurrentTime, x, y, mode, RR_Rotate_0,
                              &output, 1) == Success;
  XRRSetOutputPrimary(d, client.root(), output);
  XRRFreeScreenResources(res);
  XSync(d, False);
  return set;
}

// With the primary output showing only part of the root window, the screen
// that scripts see is that output: its mode's size, its top-left corner as
// (0, 0) for captures, moves and recorded points alike.
TEST(PrimaryOutputTest, ThePrimaryOutputIsTheScreen) {
  Xvfb server(Xvfb::Screen(1366, 768));
  ASSERT_TRUE(server.running()) << server.error();
  XClient client(server.display());
  Canvas canvas(client, 1366, 768);
  DrawPattern(canvas, 1366, 768, false);
  ASSERT_TRUE(ShowPrimaryOutput(client, 100, 50, 800, 600));
  auto screen = OpenOn(server, OpenX11Screen, CaptureMethod::kAuto);
  auto sink = OpenOn(server, OpenX11InputSink);
  auto hooks = OpenOn(server, OpenX11InputHooks);
  ASSERT_TRUE(screen && sink && hooks);

  ScreenSize size = screen->GetDisplaySize();
  EXPECT_EQ(size.width, 800);
  EXPECT_EQ(size.height, 600);

  // The capture is the 800x600 part that starts at (100, 50).
  std::string bmp = screen->CaptureScreen(800, 600);
  std::string whole = canvas.Bmp(1366, 768);
  ASSERT_EQ(bmp.size(), 54u + 2400u * 600u);
  for (int y = 0; y < 600; ++y) {
    size_t got = 54 + static_cast<size_t>(599 - y) * 2400;
    size_t want = 54 + static_cast<size_t>(767 - (y + 50)) * 4100 + 100 * 3;
    ASSERT_EQ(bmp.compare(got, 2400, whole, want, 2400), 0) << "row " << y;
  }

  HookLog seen;
  ASSERT_TRUE(hooks->InstallMouse(seen.MouseHandler()));
  for (auto [x, y] : {std::pair{0, 0}, {799, 599}, {400, 300}}) {
    sink->Send(AbsoluteMove(x, y, ScreenSize{800, 600}));
    XClient::Point want{100 + x, 50 + y};
    ASSERT_TRUE(WaitFor([&] { return client.Pointer() == want; }, 1s));
    ASSERT_TRUE(WaitFor([&] {
      std::lock_guard lock(seen.mutex);
      return !seen.mouse.empty() && seen.mouse.back().x == x && seen.mouse.back().y == y;
    })) << "the hooks report the point from the primary output's corner";
  }
  EXPECT_TRUE(hooks->RemoveMouse());
}

}  // namespace
}  // namespace lansuo

namespace lansuo {
namespace {

// The size is kept between calls (a pointer move asks it each time), yet a
// change of the display settings made by another program while the pieces
// are open is followed: by the size, the captures and the moves alike.
TEST(DisplayChangeTest, TheKeptSizeFollowsAChangeOfTheDisplaySettings) {
  Xvfb server(Xvfb::Screen(1366, 768));
  ASSERT_TRUE(server.running()) << server.error();
  XClient client(server.display());
  Canvas canvas(client, 1366, 768);
  DrawPattern(canvas, 1366, 768, false);
  auto screen = OpenOn(server, OpenX11Screen, CaptureMethod::kAuto);
  auto sink = OpenOn(server, OpenX11InputSink);
  ASSERT_TRUE(screen && sink);
  ScreenSize size = screen->GetDisplaySize();
  ASSERT_EQ(size.width, 1366);
  ASSERT_EQ(size.height, 768);
  sink->Send(AbsoluteMove(10, 10, size));
  ASSERT_TRUE(WaitFor([&] { return client.Pointer() == XClient::Point{10, 10}; }));

  const std::string whole = canvas.Bmp(1366, 768);
  struct Change {
    int x, y, width, height;
  };
  for (Change change : {Change{100, 50, 800, 600}, Change{0, 0, 1024, 768}, Change{0, 0, 1366, 768}}) {
    SCOPED_TRACE(std::to_string(change.width) + "x" + std::to_string(change.height));
    ASSERT_TRUE(ShowPrimaryOutput(client, change.x, change.y, change.width, change.height));
    ASSERT_TRUE(WaitFor([&] {
      ScreenSize now = screen->GetDisplaySize();
      return now.width == change.width && now.height == change.height;
    })) << "the display size did not follow the change";

    // The capture starts at the output's corner.
    std::string bmp = screen->CaptureScreen(change.width, change.height);
    const size_t stride = (static_cast<size_t>(change.width) * 3 + 3) / 4 * 4;
    ASSERT_EQ(bmp.size(), 54u + stride * static_cast<size_t>(change.height));
    for (int y = 0; y < change.height; y += 97) {
      size_t got = 54 + static_cast<size_t>(change.height - 1 - y) * stride;
      size_t want = 54 + static_cast<size_t>(767 - (y + change.y)) * 4100 +
                    static_cast<size_t>(change.x) * 3;
      ASSERT_EQ(bmp.compare(got, static_cast<size_t>(change.width) * 3, whole, want,
                            static_cast<size_t>(change.width) * 3),
                0)
          << "row " << y;
    }

    // A move to the output's far corner lands there.
    XClient::Point want{change.x + change.width - 1, change.y + change.height - 1};
    ASSERT_TRUE(WaitFor([&] {
      sink->Send(AbsoluteMove(change.width - 1, change.height - 1,
                              ScreenSize{change.width, change.height}));
      return WaitFor([&] { return client.Pointer() == want; }, 100ms);
    })) << "the pointer did not reach the changed output's corner";
  }
}

}  // namespace
}  // namespace lansuo
