// GoogleTest comes before the X11 headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <mutex>
#include <vector>

#include "platform/x11/x11_platform.h"
#include "support/hook_log.h"
#include "support/x11_fixture.h"

namespace lansuo {
namespace {

using namespace lansuo::testing;
using namespace std::chrono_literals;

// The hooks on the test's server; its client injects input as another
// program would (xdotool).
class HooksTest : public XServerTest {
 protected:
  std::unique_ptr<InputHooks> hooks_ = OpenOn(server_, OpenX11InputHooks);
};

TEST_F(HooksTest, DeviceEventsArriveAsTheWindowsHookMessages) {
  HookLog seen;
  ASSERT_TRUE(hooks_->InstallMouse(seen.MouseHandler()));
  ASSERT_TRUE(hooks_->InstallKeyboard(seen.KeyHandler()));
  Motion(100, 200);
  for (unsigned int button = 1; button <= 9; ++button) {
    Button(button, true);
    Button(button, false);
  }
  Key(XK_a, true);
  Key(XK_a, false);
  Key(XK_Shift_R, true);
  Key(XK_Shift_R, false);
  Key(XK_Control_R, true);
  Key(XK_Control_R, false);
  Key(XK_Up, true);
  Key(XK_Up, false);
  Key(XK_F8, true);
  Key(XK_F8, false);
  Sync();

  struct Mouse {
    uint32_t message;
    uint32_t mouse_data;
  };
  const Mouse want_mouse[] = {
      {512, 0},
      {513, 0}, {514, 0},                   // button 1: left
      {519, 0}, {520, 0},                   // button 2: middle
      {516, 0}, {517, 0},                   // button 3: right
      {522, 120u << 16},                    // button 4: wheel forward, once per click
      {522, static_cast<uint32_t>(-120) << 16},  // button 5: wheel backward
      {526, static_cast<uint32_t>(-120) << 16},  // button 6: wheel left
      {526, 120u << 16},                    // button 7: wheel right
      {523, 1u << 16}, {524, 1u << 16},     // button 8: XBUTTON1
      {523, 2u << 16}, {524, 2u << 16},     // button 9: XBUTTON2
  };
  struct Keyboard {
    uint32_t vk;
    uint32_t scan;
    uint32_t flags;
  };
  const Keyboard want_keys[] = {
      {65, 0x1E, 0},     {65, 0x1E, 128},   {161, 0x36, 0}, {161, 0x36, 128},
      {163, 0x1D, 1},    {163, 0x1D, 129},  {38, 0x48, 1},  {38, 0x48, 129},
      {119, 0x42, 0},    {119, 0x42, 128},
  };
  ASSERT_TRUE(WaitFor([&] {
    return seen.MouseCount() >= std::size(want_mouse) && seen.KeyCount() >= std::size(want_keys);
  }));
  std::lock_guard lock(seen.mutex);
  ASSERT_EQ(seen.mouse.size(), std::size(want_mouse));
  for (size_t i = 0; i < seen.mouse.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen.mouse[i].message, want_mouse[i].message);
    EXPECT_EQ(seen.mouse[i].mouse_data, want_mouse[i].mouse_data);
    EXPECT_EQ(seen.mouse[i].x, 100);
    EXPECT_EQ(seen.mouse[i].y, 200);
    EXPECT_EQ(seen.mouse[i].window, 0u);
    if (i > 0) {
      EXPECT_GE(seen.mouse[i].time, seen.mouse[i - 1].time);
    }
  }
  ASSERT_EQ(seen.keys.size(), std::size(want_keys));
  for (size_t i = 0; i < seen.keys.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen.keys[i].vk_code, want_keys[i].vk);
    EXPECT_EQ(seen.keys[i].scan_code, want_keys[i].scan);
    EXPECT_EQ(seen.keys[i].flags, want_keys[i].flags);
  }
}

// Keypad keys read as digits with Num Lock on and as navigation keys with it
// off, following the lock as it is pressed.
TEST_F(HooksTest, KeypadKeysFollowNumLock) {
  HookLog seen;
  ASSERT_TRUE(hooks_->InstallKeyboard(seen.KeyHandler()));
  Key(XK_KP_Begin, true);
  Key(XK_KP_Begin, false);
  Key(XK_Num_Lock, true);
  Key(XK_Num_Lock, false);
  Key(XK_KP_Begin, true);
  Key(XK_KP_Begin, false);
  Key(XK_KP_Home, true);
  Key(XK_KP_Home, false);
  Sync();
  ASSERT_TRUE(WaitFor([&] { return seen.KeyCount() >= 8; }));
  std::lock_guard lock(seen.mutex);
  std::vector<uint32_t> downs;
  for (const RawKeyEvent& e : seen.keys) {
    if (e.flags < 128) downs.push_back(e.vk_code);
  }
  EXPECT_EQ(downs, (std::vector<uint32_t>{12, 144, 101, 103}));
}

// The server holds what it recorded until it writes to some client; input
// that nobody is sent and no request of the injecting program follows must
// still arrive.
TEST_F(HooksTest, InputArrivesWithoutAnyOtherClientActivity) {
  HookLog seen;
  ASSERT_TRUE(hooks_->InstallMouse(seen.MouseHandler()));
  Motion(42, 43);
  XFlush(client_->get());  // sent, with no round trip after it
  ASSERT_TRUE(WaitFor([&] { return seen.MouseCount() >= 1; }, 2s));
  std::lock_guard lock(seen.mutex);
  EXPECT_EQ(seen.mouse[0].x, 42);
  EXPECT_EQ(seen.mouse[0].y, 43);
}

// Installing returns once the recording is live: input sent right after the
// call is never missed.
TEST_F(HooksTest, NothingSentAfterInstallReturnsIsMissed) {
  for (int round = 0; round < 20; ++round) {
    HookLog seen;
    ASSERT_TRUE(hooks_->InstallMouse(seen.MouseHandler()));
    Motion(round, round + 1);
    Sync();
    ASSERT_TRUE(WaitFor([&] { return seen.MouseCount() >= 1; })) << "round " << round;
    ASSERT_TRUE(hooks_->RemoveMouse());
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.mouse[0].x, round);
    EXPECT_EQ(seen.mouse[0].y, round + 1);
  }
}

// Once a hook is removed its handler is never called again, while the other
// hook goes on: a mouse event sent before a key event has been handled by
// the time the key event arrives.
TEST_F(HooksTest, ARemovedHookHearsNothingMore) {
  HookLog mouse, keys;
  ASSERT_TRUE(hooks_->InstallMouse(mouse.MouseHandler()));
  ASSERT_TRUE(hooks_->InstallKeyboard(keys.KeyHandler()));
  ASSERT_TRUE(hooks_->RemoveMouse());
  Motion(5, 6);
  Key(XK_b, true);
  Key(XK_b, false);
  Sync();
  ASSERT_TRUE(WaitFor([&] { return keys.KeyCount() >= 2; }));
  EXPECT_EQ(mouse.MouseCount(), 0u);
  ASSERT_TRUE(hooks_->RemoveKeyboard());
  EXPECT_FALSE(hooks_->RemoveKeyboard());  // not installed any more
  EXPECT_FALSE(hooks_->RemoveMouse());
}

TEST_F(HooksTest, ASecondInstallKeepsTheFirstHandler) {
  HookLog first, second;
  ASSERT_TRUE(hooks_->InstallMouse(first.MouseHandler()));
  EXPECT_FALSE(hooks_->InstallMouse(second.MouseHandler()));
  Motion(7, 8);
  Sync();
  ASSERT_TRUE(WaitFor([&] { return first.MouseCount() >= 1; }));
  EXPECT_EQ(second.MouseCount(), 0u);
  EXPECT_TRUE(hooks_->RemoveMouse());
}

// A burst as fast as the server takes it is recorded whole and in order. A
// key goes down and up between two moves: a loaded server merges moves that
// stand next to each other in its queue before anyone sees them, as it does
// for a real mouse. The injector waits for the server every 150 events, as a
// device does: unpaced, a loaded server's own input queue can overflow, and
// what it drops there never happened for any client.
TEST_F(HooksTest, ABurstOfFiveThousandEventsIsRecordedWhole) {
  HookLog seen;
  ASSERT_TRUE(hooks_->InstallMouse(seen.MouseHandler()));
  ASSERT_TRUE(hooks_->InstallKeyboard(seen.KeyHandler()));
  constexpr int kMoves = 1667;  // and two key events after each: 5001 events
  for (int i = 0; i < kMoves; ++i) {
    Motion(i % 1000, i / 1000);
    Key(XK_Shift_L, true);
    Key(XK_Shift_L, false);
    if (i % 50 == 49) Sync();
  }
  Sync();
  ASSERT_TRUE(WaitFor(
      [&] { return seen.MouseCount() >= kMoves && seen.KeyCount() >= 2 * kMoves; }, 20s))
      << seen.MouseCount() << " moves and " << seen.KeyCount() << " keys";
  ASSERT_TRUE(hooks_->RemoveMouse());
  ASSERT_TRUE(hooks_->RemoveKeyboard());
  std::lock_guard lock(seen.mutex);
  ASSERT_EQ(seen.mouse.size(), static_cast<size_t>(kMoves));
  ASSERT_EQ(seen.keys.size(), static_cast<size_t>(2 * kMoves));
  for (int i = 0; i < kMoves; ++i) {
    ASSERT_EQ(seen.mouse[i].x, i % 1000) << i;
    ASSERT_EQ(seen.mouse[i].y, i / 1000) << i;
    ASSERT_EQ(seen.keys[2 * i].flags & 128, 0u) << i;
    ASSERT_EQ(seen.keys[2 * i + 1].flags & 128, 128u) << i;
  }
}

// A handler may remove its own hook: the listener then ends after it returns.
TEST_F(HooksTest, AHandlerMayRemoveItsOwnHook) {
  std::atomic<int> calls = 0;
  InputHooks* hooks = hooks_.get();
  ASSERT_TRUE(hooks_->InstallMouse([&](const RawMouseEvent&) {
    ++calls;
    hooks->RemoveMouse();
  }));
  Motion(1, 1);
  Motion(2, 2);
  Sync();
  ASSERT_TRUE(WaitFor([&] { return calls >= 1; }));
  // Installing again works once the old listener has ended.
  HookLog seen;
  ASSERT_TRUE(WaitFor([&] { return hooks_->InstallMouse(seen.MouseHandler()); }));
  Motion(3, 3);
  Sync();
  ASSERT_TRUE(WaitFor([&] { return seen.MouseCount() >= 1; }));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(hooks_->RemoveMouse());
}

// A piece that cannot be opened says why: the display that does not answer,
// or the extension it needs and the display lacks.
struct OpenCase {
  const char* piece;
  const char* extension;
  bool (*opens)(const std::string& display, std::string* error);
};

void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.piece; }

class OpenTest : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenTest, ADisplayWithoutTheExtensionIsNamed) {
  const OpenCase& c = GetParam();
  Xvfb server(Xvfb::Without(c.extension));
  ASSERT_TRUE(server.running()) << server.error();
  std::string error;
  EXPECT_FALSE(c.opens(server.display(), &error));
  EXPECT_EQ(error, "the X display " + server.display() + " has no " + c.extension + " extension");
}

TEST_P(OpenTest, NoDisplayIsNamed) {
  std::string error;
  EXPECT_FALSE(GetParam().opens(":999", &error));
  EXPECT_EQ(error, "cannot open the X display :999");
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, OpenTest,
    ::testing::Values(
        OpenCase{"hooks", "RECORD",
                 [](const std::string& d, std::string* e) { return !!OpenX11InputHooks(d, e); }},
        OpenCase{"sink", "XTEST",
                 [](const std::string& d, std::string* e) { return !!OpenX11InputSink(d, e); }}),
    [](const auto& test) { return std::string(test.param.piece); });

}  // namespace
}  // namespace lansuo
