// The Windows backend on a real desktop: under Wine, a virtual desktop on the
// X server that scripts/test-windows starts.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "imagesearch/bmp.h"
#include "platform/input_record.h"
#include "platform/win32/win32_platform.h"
#include "support/input_records.h"
#include "support/desktop_support.h"
#include "support/wait.h"

namespace lansuo {
namespace {

using lansuo::testing::AbsoluteMove;
using lansuo::testing::CapturedAt;
using lansuo::testing::PatternWindow;
using lansuo::testing::WaitFor;
using namespace std::chrono_literals;

POINT CursorPos() {
  POINT point{-1, -1};
  GetCursorPos(&point);
  return point;
}

TEST(Win32Desktop, DisplaySizeIsTheScreens) {
  auto screen = OpenWin32Screen(nullptr);
  ScreenSize size = screen->GetDisplaySize();
  EXPECT_GT(size.width, 1);
  EXPECT_EQ(size.width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(size.height, GetSystemMetrics(SM_CYSCREEN));
}

// The size is kept between calls (a pointer move asks it each time), yet a
// change of the display settings is followed once the system tells it.
TEST(Win32Desktop, TheKeptSizeFollowsAChangeOfTheDisplaySettings) {
  auto screen = OpenWin32Screen(nullptr);
  const ScreenSize before = screen->GetDisplaySize();
  ASSERT_GT(before.width, 1);
  DEVMODEW other{};
  other.dmSize = sizeof other;
  bool found = false;
  for (DWORD i = 0; !found && EnumDisplaySettingsW(nullptr, i, &other); ++i) {
    found = other.dmPelsWidth >= 640 && other.dmPelsHeight >= 480 &&
            (static_cast<int32_t>(other.dmPelsWidth) != before.width ||
             static_cast<int32_t>(other.dmPelsHeight) != before.height);
  }
  if (!found) GTEST_SKIP() << "the display offers no other mode";
  other.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  if (ChangeDisplaySettingsExW(nullptr, &other, nullptr, CDS_FULLSCREEN, nullptr) !=
      DISP_CHANGE_SUCCESSFUL) {
    GTEST_SKIP() << "the display settings cannot be changed here";
  }
  const ScreenSize want{static_cast<int32_t>(other.dmPelsWidth),
                        static_cast<int32_t>(other.dmPelsHeight)};
  ScreenSize got{};
  const bool followed = WaitFor([&] {
    got = screen->GetDisplaySize();
    return got.width == want.width && got.height == want.height;
  }, 20s);
  ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr);  // back as it was
  EXPECT_TRUE(followed) << "the display size stayed " << got.width << "x" << got.height
                        << " after the change to " << want.width << "x" << want.height;
  EXPECT_TRUE(WaitFor([&] {
    got = screen->GetDisplaySize();
    return got.width == before.width && got.height == before.height;
  }, 20s)) << "the display size did not follow the change back";
}

TEST(Win32Desktop, AbsoluteMoveLandsOnThePixel) {
  auto sink = OpenWin32InputSink(nullptr);
  ScreenSize size = OpenWin32Screen(nullptr)->GetDisplaySize();
  ASSERT_GT(size.width, 1);
  const POINT points[] = {{123, 45}, {0, 0}, {size.width - 1, size.height - 1}, {77, 300}};
  for (POINT want : points) {
    sink->Send(AbsoluteMove(want.x, want.y, size));
    POINT got{};
    EXPECT_TRUE(WaitFor([&] {
      got = CursorPos();
      return got.x == want.x && got.y == want.y;
    }, 20s)) << "the pointer never reached " << want.x << "," << want.y << "; it is at "
             << got.x << "," << got.y;
  }
}

// A window at the screen's top-left corner whose pixels are known: each
// pixel's colour is made of its position.
constexpr int kWidth = 37;  // rows of 111 bytes: padding in the file
constexpr int kHeight = 23;

uint32_t PixelAt(int x, int y) {  // 0x00RRGGBB
  return static_cast<uint32_t>((x * 6) << 16 | (y * 11) << 8 | ((x + y) * 4 + 1));
}

TEST(Win32Desktop, CaptureHoldsTheWindowsPixels) {
  auto screen = OpenWin32Screen(nullptr);
  ScreenSize size = screen->GetDisplaySize();
  ASSERT_GE(size.width, kWidth);
  ASSERT_GE(size.height, kHeight);

  PatternWindow window(0, 0, kWidth, kHeight, PixelAt);
  ASSERT_TRUE(window.made()) << "the pattern window was not made";

  // The capture is always of the size asked for; the window is drawn when
  // the desktop gets to it.
  std::string bmp;
  int wrong = 0;
  bool same = WaitFor([&] {
    bmp = screen->CaptureScreen(size.width, size.height);
    wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        wrong += CapturedAt(bmp, size.width, size.height, x, y) != PixelAt(x, y);
      }
    }
    return wrong == 0;
  }, 20s);

  EXPECT_TRUE(same) << wrong << " pixels of the pattern window differ in the capture";
  ASSERT_EQ(bmp.size(), kBmp24HeaderBytes + Bmp24Stride(size.width) * size.height);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  int32_t height;
  std::memcpy(&height, bmp.data() + 22, 4);
  EXPECT_EQ(height, size.height);  // bottom-up
}

TEST(Win32Desktop, CaptureOfANonsenseSizeIsEmpty) {
  auto screen = OpenWin32Screen(nullptr);
  EXPECT_TRUE(screen->CaptureScreen(0, 10).empty());
  EXPECT_TRUE(screen->CaptureScreen(100000, 100000).empty());
}

}  // namespace
}  // namespace lansuo
