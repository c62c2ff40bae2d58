// The Windows backend on a desktop of two 1024 x 768 monitors, the primary
// on the right, so the left one spans x from -1024 to -1
// (in_two_monitors.sh sets that desktop up under Wine).

#include <windows.h>

#include <gtest/gtest.h>

#include <stop_token>
#include <string>

#include "exec/key_mouse.h"
#include "exec/pacer.h"
#include "imagesearch/bmp.h"
#include "imagesearch/find_picture.h"
#include "platform/system_clock.h"
#include "platform/win32/win32_platform.h"
#include "support/desktop_support.h"
#include "support/hook_log.h"
#include "support/wait.h"

namespace lansuo {

void PrintTo(const ScreenRect& r, std::ostream* out) {
  *out << r.left << "," << r.top << " " << r.width << "x" << r.height;
}

namespace {

using lansuo::testing::HookLog;
using lansuo::testing::PatternWindow;
using lansuo::testing::WaitFor;
using namespace std::chrono_literals;

POINT CursorPos() {
  POINT point{-1, -1};
  GetCursorPos(&point);
  return point;
}

class FixedRandom : public RandomSource {
 public:
  int32_t Between(int32_t low, int32_t) override { return low; }
};

TEST(Win32Monitors, TheVirtualDesktopHoldsBothMonitors) {
  ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), 2) << "the desktop was not set up with two monitors";
  auto screen = OpenWin32Screen(nullptr);
  EXPECT_EQ(screen->GetVirtualDesktop(), (ScreenRect{-1024, 0, 2048, 768}));
  EXPECT_EQ(screen->GetDisplaySize().width, 1024);
  EXPECT_EQ(screen->GetDisplaySize().height, 768);
}

constexpr int kWidth = 37;
constexpr int kHeight = 23;

uint32_t PixelAt(int x, int y) {  // 0x00RRGGBB
  return static_cast<uint32_t>((x * 6) << 16 | (y * 11) << 8 | ((x + y) * 4 + 1));
}

TEST(Win32Monitors, APictureOnTheLeftMonitorIsFoundAtItsScreenPoint) {
  auto screen = OpenWin32Screen(nullptr);
  PatternWindow window(-900, 100, kWidth, kHeight, PixelAt);
  ASSERT_TRUE(window.made()) << "the pattern window was not made";
  std::string picture = BlankBmp24(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t pixel = PixelAt(x, y);
      char* at = picture.data() + kBmp24HeaderBytes +
                 (kHeight - 1 - y) * Bmp24Stride(kWidth) + static_cast<size_t>(x) * 3;
      at[0] = static_cast<char>(pixel & 0xFF);
      at[1] = static_cast<char>(pixel >> 8 & 0xFF);
      at[2] = static_cast<char>(pixel >> 16 & 0xFF);
    }
  }
  DesktopCapture capture;
  PictureMatch match;
  const bool found = WaitFor([&] {
    capture = screen->CaptureDesktop();
    PixelImage holder;
    match = FindPicture(picture, capture.bmp, "000000-000000", 1.0f, 0, holder, false);
    return match.found;
  }, 20s);
  ASSERT_TRUE(found) << "the pattern window never showed in a capture of the desktop";
  EXPECT_EQ(capture.rect, (ScreenRect{-1024, 0, 2048, 768}));
  EXPECT_EQ(match.x + capture.rect.left, -900);
  EXPECT_EQ(match.y + capture.rect.top, 100);
}

// Moves of the replay land on either monitor, also with a mouse hook in
// (which Wine needs the pointer placed for). Wine delivers no low-level hook
// events outside a virtual desktop, which has one monitor only: what the
// hook reports of a negative point is left to the translation's test.
TEST(Win32Monitors, MovesLandOnEitherMonitorWithOrWithoutAHook) {
  auto sink = OpenWin32InputSink(nullptr);
  auto screen = OpenWin32Screen(nullptr);
  auto hooks = OpenWin32InputHooks(nullptr);
  ASSERT_TRUE(sink && screen && hooks);
  SystemClock clock;
  std::stop_source stop;
  Pacer pacer(clock, stop.get_token());
  FixedRandom random;
  KeyMouse key_mouse(*sink, *screen, pacer, random);

  for (bool hooked : {false, true}) {
    HookLog log;
    if (hooked) {
      ASSERT_TRUE(hooks->InstallMouse(log.MouseHandler()));
    }
    const POINT points[] = {{-1000, 50}, {-1024, 0}, {1023, 767}, {-1, 384}, {300, 200}};
    for (POINT want : points) {
      key_mouse.MoveTo(want.x, want.y);
      POINT got{};
      EXPECT_TRUE(WaitFor([&] {
        got = CursorPos();
        return got.x == want.x && got.y == want.y;
      }, 20s)) << (hooked ? "hooked: " : "") << "the pointer never reached " << want.x << ","
               << want.y << "; it is at " << got.x << "," << got.y;
    }
    if (hooked) {
      EXPECT_TRUE(hooks->RemoveMouse());
    }
  }
}

}  // namespace
}  // namespace lansuo
