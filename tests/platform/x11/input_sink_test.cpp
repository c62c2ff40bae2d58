// GoogleTest comes before the X11 headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <mutex>
#include <vector>

#include "platform/x11/keys.h"
#include "platform/x11/x11_platform.h"
#include "support/hook_log.h"
#include "support/input_records.h"
#include "support/x11_fixture.h"

namespace lansuo {

// Named in test listings by its size.
void PrintTo(const ScreenSize& size, std::ostream* out) {
  *out << size.width << "x" << size.height;
}

namespace {

using namespace lansuo::testing;
using namespace std::chrono_literals;

// Every pixel of a row and of a column, corners included, comes back as
// itself: the move lands exactly on the pixel the script names.
class SinkPointerTest : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(SinkPointerTest, MoveLandsOnEveryPixelOfARowAndAColumn) {
  ScreenSize size = GetParam();
  Xvfb server(Xvfb::Screen(size.width, size.height));
  ASSERT_TRUE(server.running()) << server.error();
  auto sink = OpenOn(server, OpenX11InputSink);
  ASSERT_TRUE(sink);
  auto display = OpenOn(server, OpenX11Screen, CaptureMethod::kAuto);
  ASSERT_TRUE(display);
  ScreenSize screen = display->GetDisplaySize();
  ASSERT_EQ(screen.width, size.width);
  ASSERT_EQ(screen.height, size.height);
  XClient observer(server.display());

  std::vector<XClient::Point> targets = {
      {0, 0}, {size.width - 1, 0}, {0, size.height - 1}, {size.width - 1, size.height - 1}};
  for (int x = 0; x < size.width; ++x) targets.push_back({x, size.height / 2});
  for (int y = 0; y < size.height; ++y) targets.push_back({size.width / 3, y});
  for (const auto& target : targets) {
    sink->Send(AbsoluteMove(target.x, target.y, screen));
    ASSERT_TRUE(WaitFor([&] { return observer.Pointer() == target; }, 500ms))
        << "asked for " << target.x << "," << target.y << ", the pointer is at "
        << observer.Pointer().x << "," << observer.Pointer().y;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, SinkPointerTest,
                         ::testing::Values(ScreenSize{1920, 1080}, ScreenSize{1366, 768},
                                           ScreenSize{1024, 768}),
                         [](const auto& test) {
                           return std::to_string(test.param.width) + "x" +
                                  std::to_string(test.param.height);
                         });

// The sink on the test's server; the test's client watches what arrives.
class SinkTest : public XServerTest {
 protected:
  std::unique_ptr<InputSink> sink_ = OpenOn(server_, OpenX11InputSink);
};

TEST_F(SinkTest, ButtonsAndWheelReachTheWindowUnderThePointer) {
  client_->OpenWindow(0, 0, 1366, 768, ButtonPressMask | ButtonReleaseMask);
  const ScreenSize screen{1366, 768};  // the test server's default screen
  sink_->Send(AbsoluteMove(10, 20, screen));
  sink_->Send(MouseInput(kMouseLeftDown));
  sink_->Send(MouseInput(kMouseLeftUp));
  sink_->Send(MouseInput(kMouseRightDown));
  sink_->Send(MouseInput(kMouseRightUp));
  sink_->Send(MouseInput(kMouseWheel, 128));
  sink_->Send(MouseInput(kMouseWheel, -128));
  sink_->Send(MouseInput(kMouseWheel, 256));  // two notches
  // Move and press in one record: the move comes first.
  InputRecord move_and_press = AbsoluteMove(30, 40, screen);
  move_and_press.mouse.flags |= kMouseLeftDown;
  sink_->Send(move_and_press);
  sink_->Send(MouseInput(kMouseLeftUp));

  struct Seen {
    int type;
    unsigned int button;
    int x;
    int y;
  };
  const Seen expected[] = {
      {ButtonPress, 1, 10, 20}, {ButtonRelease, 1, 10, 20}, {ButtonPress, 3, 10, 20},
      {ButtonRelease, 3, 10, 20}, {ButtonPress, 4, 10, 20}, {ButtonRelease, 4, 10, 20},
      {ButtonPress, 5, 10, 20}, {ButtonRelease, 5, 10, 20}, {ButtonPress, 4, 10, 20},
      {ButtonRelease, 4, 10, 20}, {ButtonPress, 4, 10, 20}, {ButtonRelease, 4, 10, 20},
      {ButtonPress, 1, 30, 40}, {ButtonRelease, 1, 30, 40},
  };
  for (const Seen& want : expected) {
    XEvent event;
    ASSERT_TRUE(client_->NextEventOf({ButtonPress, ButtonRelease}, &event));
    EXPECT_EQ(event.type, want.type);
    EXPECT_EQ(event.xbutton.button, want.button);
    EXPECT_EQ(event.xbutton.x_root, want.x);
    EXPECT_EQ(event.xbutton.y_root, want.y);
  }
}

// Each keyboard record presses or releases the key of its virtual key; keys
// the keyboard map lacks (F13, the keypad digits without Num Lock) come
// through a spare keycode, and the side of Shift, Ctrl, Alt and Enter comes
// from the scan code and the extended flag.
TEST_F(SinkTest, KeyRecordsPressTheirKeysInTheFocusedWindow) {
  client_->OpenWindow(0, 0, 1366, 768, KeyPressMask | KeyReleaseMask);
  struct Case {
    uint16_t vk;
    uint16_t scan;
    uint32_t flags;
    KeySym keysym;
  } cases[] = {
      {65, 0x1E, 0, XK_a},
      {'7', 0x08, 0, XK_7},
      {112, 0x3B, 0, XK_F1},
      {119, 0x42, 0, XK_F8},
      {124, 0x64, 0, XK_F13},
      {135, 0x76, 0, XK_F24},
      {36, 0x47, kKeyExtended, XK_Home},
      {46, 0x53, kKeyExtended, XK_Delete},
      {101, 0x4C, 0, XK_KP_5},
      {111, 0x35, kKeyExtended, XK_KP_Divide},
      {16, 0x2A, 0, XK_Shift_L},
      {16, 0x36, 0, XK_Shift_R},
      {17, 0x1D, 0, XK_Control_L},
      {17, 0x1D, kKeyExtended, XK_Control_R},
      {18, 0x38, kKeyExtended, XK_Alt_R},
      {13, 0x1C, 0, XK_Return},
      {13, 0x1C, kKeyExtended, XK_KP_Enter},
      {0xBA, 0x27, 0, XK_semicolon},
      {0xDE, 0x28, 0, XK_apostrophe},
      {0xE2, 0x56, 0, XK_less},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(XKeysymToString(c.keysym));
    sink_->Send(KeyInput(c.vk, c.scan, c.flags));
    sink_->Send(KeyInput(c.vk, c.scan, c.flags | kKeyUp));
    XEvent press, release;
    ASSERT_TRUE(client_->NextEventOf({KeyPress, KeyRelease}, &press));
    ASSERT_TRUE(client_->NextEventOf({KeyPress, KeyRelease}, &release));
    EXPECT_EQ(press.type, KeyPress);
    EXPECT_EQ(release.type, KeyRelease);
    EXPECT_EQ(release.xkey.keycode, press.xkey.keycode);
    EXPECT_EQ(client_->FirstLevel(press.xkey.keycode), c.keysym);
  }
}

TEST_F(SinkTest, KeysWithoutACodeSendNothing) {
  client_->OpenWindow(0, 0, 1366, 768, KeyPressMask | KeyReleaseMask);
  for (int vk : {0, 1, 0x07, 0xFF, 300}) sink_->Send(KeyInput(static_cast<uint16_t>(vk), 0, 0));
  sink_->Send(KeyInput(65, 0x1E, 0));  // the marker: the first key to arrive must be this one
  XEvent event;
  ASSERT_TRUE(client_->NextEventOf({KeyPress, KeyRelease}, &event));
  EXPECT_EQ(client_->FirstLevel(event.xkey.keycode), static_cast<KeySym>(XK_a));
  sink_->Send(KeyInput(65, 0x1E, kKeyUp));
}

TEST_F(SinkTest, SpareKeycodesAreGivenBackWhenTheSinkGoes) {
  client_->OpenWindow(0, 0, 1366, 768, KeyPressMask | KeyReleaseMask);
  sink_->Send(KeyInput(124, 0x64, 0));  // F13: not on this keyboard map
  sink_->Send(KeyInput(124, 0x64, kKeyUp));
  XEvent press;
  ASSERT_TRUE(client_->NextEventOf({KeyPress}, &press));
  ASSERT_EQ(client_->FirstLevel(press.xkey.keycode), static_cast<KeySym>(XK_F13));
  // Sending F13 again takes the same key: no new binding.
  sink_->Send(KeyInput(124, 0x64, 0));
  sink_->Send(KeyInput(124, 0x64, kKeyUp));
  XEvent again;
  ASSERT_TRUE(client_->NextEventOf({KeyPress}, &again));
  EXPECT_EQ(again.xkey.keycode, press.xkey.keycode);
  sink_.reset();
  EXPECT_EQ(client_->FirstLevel(press.xkey.keycode), static_cast<KeySym>(NoSymbol));
}

// Every virtual key of the table goes out through the server and comes back
// through the hooks as itself (the generic modifier codes as their left
// key), with the extended flag where the Windows hooks set it.
TEST_F(SinkTest, EveryVirtualKeyComesBackThroughTheServer) {
  HookLog seen;
  auto hooks = OpenOn(server_, OpenX11InputHooks);
  ASSERT_TRUE(hooks);
  ASSERT_TRUE(hooks->InstallKeyboard(seen.KeyHandler()));
  int tried = 0;
  for (int vk = 1; vk < 256; ++vk) {
    if (x11::KeysymForVk(static_cast<uint8_t>(vk)) == NoSymbol) continue;
    ++tried;
    SCOPED_TRACE("vk " + std::to_string(vk));
    size_t before = seen.KeyCount();
    sink_->Send(KeyInput(static_cast<uint16_t>(vk), sink_->ScanCode(static_cast<uint8_t>(vk)), 0));
    sink_->Send(KeyInput(static_cast<uint16_t>(vk), sink_->ScanCode(static_cast<uint8_t>(vk)), kKeyUp));
    ASSERT_TRUE(WaitFor([&] { return seen.KeyCount() >= before + 2; }, 1s)) << [&] {
      std::lock_guard lock(seen.mutex);
      std::string got;
      for (size_t i = before; i < seen.keys.size(); ++i) got += " " + std::to_string(seen.keys[i].vk_code);
      return "seen:" + got;
    }();
    std::lock_guard lock(seen.mutex);
    ASSERT_EQ(seen.keys.size(), before + 2);
    uint32_t expected_vk = vk == 16 ? 160 : vk == 17 ? 162 : vk == 18 ? 164 : static_cast<uint32_t>(vk);
    x11::VirtualKey key = x11::VkForKeysym(x11::KeysymForVk(static_cast<uint8_t>(vk)));
    uint32_t extended = key.extended ? 1 : 0;
    EXPECT_EQ(seen.keys[before].vk_code, expected_vk);
    EXPECT_EQ(seen.keys[before].flags, extended);
    EXPECT_EQ(seen.keys[before + 1].vk_code, expected_vk);
    EXPECT_EQ(seen.keys[before + 1].flags, 128 + extended);
  }
  EXPECT_GT(tried, 140);
  EXPECT_TRUE(hooks->RemoveKeyboard());
}

}  // namespace
}  // namespace lansuo
