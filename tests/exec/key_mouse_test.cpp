// KeyMouse: the exact records of each operation and the hold pauses between them.
#include "exec/key_mouse.h"

#include <gtest/gtest.h>

#include <climits>

#include "fakes/fake_clock.h"
#include "fakes/fake_input_sink.h"
#include "fakes/fake_random.h"
#include "fakes/fake_screen.h"

namespace lansuo {
namespace {

using testing::FakeClock;
using testing::FakeInputSink;
using testing::FakeRandom;
using testing::FakeScreen;
using Lines = std::vector<std::string>;

struct KeyMouseFixture : ::testing::Test {
  FakeClock clock{5000};  // the uptime goes into mouse records; times below are relative
  FakeInputSink sink{&clock};
  FakeRandom random;
  std::stop_source stop;
  Pacer pacer{clock, stop.get_token()};
  FakeScreen screen;
  KeyMouse key_mouse{sink, screen, pacer, random};

  Lines Sent() {
    Lines lines;
    for (auto s : sink.sent()) {
      s.time_ms -= 5000;
      lines.push_back(FakeInputSink::Describe(s));
    }
    return lines;
  }
};

TEST_F(KeyMouseFixture, MoveToScalesToTheAbsoluteRangeOfThePrimaryScreen) {
  struct Case {
    int32_t x, y, width, height, dx, dy;
  } cases[] = {
      {960, 540, 1920, 1080, 32785, 32798},  // just above half of 65535
      {0, 0, 1920, 1080, 0, 0},
      {1919, 1079, 1920, 1080, 65535, 65535},
      {-12, 300, 1920, 1080, -409, 18222},   // outside the screen: same formula
      {640, 360, 800, 600, 52494, 39387},    // the size is read at every call
      {0, 5, 1, 1, 0, INT32_MAX},            // a one-pixel screen saturates
  };
  for (const Case& c : cases) {
    sink.Clear();
    screen.size = {c.width, c.height};
    key_mouse.MoveTo(c.x, c.y);
    key_mouse.LeftDown();  // a button carries the point last moved to
    ASSERT_EQ(sink.sent().size(), 2u);
    const InputRecord& r = sink.sent()[0].record;
    EXPECT_EQ(r.type, kInputMouse);
    EXPECT_EQ(r.mouse.dx, c.dx) << c.x << "," << c.y;
    EXPECT_EQ(r.mouse.dy, c.dy) << c.x << "," << c.y;
    EXPECT_EQ(r.mouse.wheel, 0);
    EXPECT_EQ(r.mouse.flags, 0x8001u);
    EXPECT_EQ(r.mouse.time, 5000u);
    EXPECT_EQ(r.mouse.extra, 0u);
    EXPECT_EQ(sink.sent()[1].record.mouse.dx, c.x);
    EXPECT_EQ(sink.sent()[1].record.mouse.dy, c.y);
  }
}

// With monitors beside the primary one, 0..65535 spans the whole virtual
// desktop and the record says so; a desktop that is the primary screen alone
// keeps the primary's records exactly.
TEST_F(KeyMouseFixture, MoveToScalesOverTheVirtualDesktopWhenItIsMoreThanThePrimary) {
  struct Case {
    ScreenRect desktop;
    int32_t x, y, dx, dy;
    uint32_t flags;
  } cases[] = {
      // A 1920 x 1080 monitor left of the primary: x from -1920 to 1919.
      {{-1920, 0, 3840, 1080}, -1920, 0, 0, 0, 0xC001},
      {{-1920, 0, 3840, 1080}, 1919, 1079, 65535, 65535, 0xC001},
      {{-1920, 0, 3840, 1080}, -1, 540, 32759, 32798, 0xC001},
      {{-1920, 0, 3840, 1080}, 0, 0, 32777, 0, 0xC001},
      // Above and to the right, taller than the primary.
      {{0, -1200, 3520, 2280}, 2000, -1200, 37247, 0, 0xC001},
      {{0, -1200, 3520, 2280}, 10, 10, 187, 34795, 0xC001},
      // The primary alone: as without a virtual desktop.
      {{0, 0, 1920, 1080}, 960, 540, 32785, 32798, 0x8001},
  };
  for (const Case& c : cases) {
    sink.Clear();
    screen.desktop = c.desktop;
    key_mouse.MoveTo(c.x, c.y);
    ASSERT_EQ(sink.sent().size(), 1u);
    const MouseRecord& m = sink.sent()[0].record.mouse;
    EXPECT_EQ(m.dx, c.dx) << c.x << "," << c.y;
    EXPECT_EQ(m.dy, c.dy) << c.x << "," << c.y;
    EXPECT_EQ(m.flags, c.flags) << c.x << "," << c.y;
  }
  // Far outside, the difference to the corner does not wrap.
  sink.Clear();
  screen.desktop = {-1920, 0, 3840, 1080};
  key_mouse.MoveTo(INT32_MAX, INT32_MIN);
  EXPECT_EQ(sink.sent()[0].record.mouse.dx, INT32_MAX);
  EXPECT_EQ(sink.sent()[0].record.mouse.dy, INT32_MIN);
}

TEST_F(KeyMouseFixture, ButtonsCarryTheLastPointAndClicksHoldTwentyFiveToThirtyThree) {
  key_mouse.LeftDown();  // nothing moved yet: the point is 0, 0
  key_mouse.MoveTo(640, 360);
  key_mouse.LeftUp();
  key_mouse.RightDown();
  key_mouse.RightUp();
  random.queue = {8, 0};
  key_mouse.LeftClick();
  key_mouse.RightClick();
  EXPECT_EQ(Sent(), (Lines{"0 mouse 0 0 0 0x0002", "0 mouse 21857 21866 0 0x8001",
                           "0 mouse 640 360 0 0x0004", "0 mouse 640 360 0 0x0008",
                           "0 mouse 640 360 0 0x0010", "0 mouse 640 360 0 0x0002",
                           "33 mouse 640 360 0 0x0004", "33 mouse 640 360 0 0x0008",
                           "58 mouse 640 360 0 0x0010"}));
  EXPECT_EQ(random.asked, (std::vector<std::pair<int32_t, int32_t>>{{0, 8}, {0, 8}}));
  EXPECT_EQ(clock.now(), 5058u) << "a click ends with its up record";
}

TEST_F(KeyMouseFixture, DoubleClickHoldsAfterEachDownAndEachUp) {
  random.queue = {1, 2, 3, 4};
  key_mouse.LeftDoubleClick();
  EXPECT_EQ(Sent(), (Lines{"0 mouse 0 0 0 0x0002", "26 mouse 0 0 0 0x0004",
                           "53 mouse 0 0 0 0x0002", "81 mouse 0 0 0 0x0004"}));
  EXPECT_EQ(clock.now(), 5000u + 26 + 27 + 28 + 29);
}

TEST_F(KeyMouseFixture, WheelNotchIsTheSystemsDelta) {
  key_mouse.MoveTo(10, 10);
  sink.Clear();
  key_mouse.WheelForward();
  key_mouse.WheelBackward();
  EXPECT_EQ(Sent(), (Lines{"0 mouse 0 0 120 0x0800", "0 mouse 0 0 -120 0x0800"}));
}

TEST_F(KeyMouseFixture, KeyTableSendsGenericCodesAndExtendedFlags) {
  struct Case {
    int32_t vk;
    uint16_t code, scan;
    uint32_t flags;  // of the down record
  } cases[] = {
      {160, 16, 0x2A, 0}, {161, 16, 0x36, 0}, {162, 17, 0x1D, 0}, {163, 17, 0x1D, 1},
      {164, 18, 0x38, 0}, {165, 18, 0x38, 1}, {144, 144, 0x45, 1}, {36, 36, 0x47, 1},
      {38, 38, 0x48, 1},  {33, 33, 0x49, 1},  {37, 37, 0x4B, 1},  {39, 39, 0x4D, 1},
      {35, 35, 0x4F, 1},  {40, 40, 0x50, 1},  {34, 34, 0x51, 1},  {45, 45, 0x52, 1},
      {46, 46, 0x53, 1},  {91, 91, 0x5B, 1},  {92, 92, 0x5C, 1},  {93, 93, 0x5D, 1},
      {94, 94, 0x5E, 1},  {111, 111, 0x35, 1},
      // Outside the table: the code as it is, the scan code from the platform.
      {65, 65, 0x1E, 0},  {13, 13, 0x1C, 0},  {112, 112, 0x3B, 0},
      {256 + 0, 0, 0x00, 0},  // 256 is in range and goes out modulo 256
  };
  for (const Case& c : cases) {
    sink.Clear();
    key_mouse.KeyDown(c.vk);
    key_mouse.KeyUp(c.vk);
    ASSERT_EQ(sink.sent().size(), 2u) << c.vk;
    for (int i = 0; i < 2; ++i) {
      const InputRecord& r = sink.sent()[i].record;
      EXPECT_EQ(r.type, kInputKeyboard);
      EXPECT_EQ(r.key.vk, c.code) << c.vk;
      EXPECT_EQ(r.key.scan, c.scan) << c.vk;
      EXPECT_EQ(r.key.flags, c.flags | (i == 1 ? kKeyUp : 0)) << c.vk;
      EXPECT_EQ(r.key.time, 0u);
      EXPECT_EQ(r.key.extra, 0u);
    }
  }
}

TEST_F(KeyMouseFixture, ScanCodesFromThePlatformFollowTheExtendedBitToo) {
  sink.scan_codes[65] = 0xAB;
  key_mouse.KeyUp(65);
  EXPECT_EQ(Sent(), (Lines{"0 key 65 0x2b 0x0003"}));
}

TEST_F(KeyMouseFixture, KeyPressHoldsAndOutOfRangeKeysSendNothing) {
  for (int32_t vk : {0, -1, -65, 257, 300, INT32_MAX, INT32_MIN}) {
    key_mouse.KeyDown(vk);
    key_mouse.KeyUp(vk);
    key_mouse.KeyPress(vk);
  }
  EXPECT_TRUE(sink.sent().empty());
  EXPECT_TRUE(random.asked.empty());
  random.queue = {3};
  key_mouse.KeyPress(162);
  EXPECT_EQ(Sent(), (Lines{"0 key 17 0x1d 0x0000", "28 key 17 0x1d 0x0002"}));
}

TEST_F(KeyMouseFixture, NothingIsSentAfterAStopAndNothingIsReleased) {
  clock.StopAt(5010, stop);
  key_mouse.MoveTo(1, 1);
  key_mouse.LeftClick();  // the stop comes during the hold
  key_mouse.KeyPress(65);
  key_mouse.LeftDoubleClick();
  key_mouse.MoveTo(2, 2);
  key_mouse.WheelForward();
  EXPECT_EQ(Sent(), (Lines{"0 mouse 35 61 0 0x8001", "0 mouse 1 1 0 0x0002"}));
  EXPECT_EQ(clock.now(), 5010u) << "the hold ended at the stop";
}

}  // namespace
}  // namespace lansuo
