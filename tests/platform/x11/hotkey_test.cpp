// GoogleTest comes before the X11 headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <optional>
#include <string>

#include "platform/x11/x11_platform.h"
#include "support/x11_fixture.h"

namespace lansuo {
namespace {

using namespace lansuo::testing;
using namespace std::chrono_literals;

class HotkeyTest : public XServerTest {
 protected:
  // Each key event is handled by the server before the next one goes.
  void Tap(KeySym keysym) {
    Press(keysym, true);
    Press(keysym, false);
  }
  void Press(KeySym keysym, bool down) {
    Key(keysym, down);
    Sync();
  }
  void Lock(unsigned int mask, bool on) {
    XkbLockModifiers(client_->get(), XkbUseCoreKbd, mask, on ? mask : 0);
    Sync();
  }

  // The presses counted once `expected` have come and a quiet moment has
  // passed in which a further, wrong one would have come too.
  int PressesAfter(int expected) {
    WaitFor([&] { return presses_ >= expected; });
    std::this_thread::sleep_for(100ms);
    return presses_;
  }

  std::unique_ptr<Hotkey> hotkey_ = OpenOn(server_, OpenX11Hotkey);
  std::atomic<int> presses_ = 0;
};

TEST_F(HotkeyTest, EachPressCallsOnceWhicheverLocksAreOn) {
  ASSERT_TRUE(hotkey_->Register([this] { ++presses_; }));
  unsigned int num_lock = XkbKeysymToModifiers(client_->get(), XK_Num_Lock);
  ASSERT_NE(num_lock, 0u);
  struct Case {
    const char* name;
    unsigned int locks;
  } cases[] = {{"no lock", 0},
               {"Caps Lock", LockMask},
               {"Num Lock", num_lock},
               {"Caps Lock and Num Lock", LockMask | num_lock}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lock(LockMask | num_lock, false);
    Lock(c.locks, true);
    int before = presses_;
    Tap(XK_F8);
    EXPECT_EQ(PressesAfter(before + 1), before + 1);
    Lock(c.locks, false);
  }
}

TEST_F(HotkeyTest, OtherKeysAndShiftedF8AreNotTheHotkey) {
  ASSERT_TRUE(hotkey_->Register([this] { ++presses_; }));
  Tap(XK_F7);
  Press(XK_Shift_L, true);
  Tap(XK_F8);
  Press(XK_Shift_L, false);
  Tap(XK_F8);  // only this one counts
  EXPECT_EQ(PressesAfter(1), 1);
}

// A held F8 repeats on the server, yet it is one press.
TEST_F(HotkeyTest, AHeldKeyIsOnePress) {
  ASSERT_TRUE(hotkey_->Register([this] { ++presses_; }));
  // Repeat quickly, and watch the repeats arrive through the hooks.
  XkbSetAutoRepeatRate(client_->get(), XkbUseCoreKbd, 20, 10);
  auto hooks = OpenOn(server_, OpenX11InputHooks);
  ASSERT_TRUE(hooks);
  std::atomic<int> downs = 0;
  ASSERT_TRUE(hooks->InstallKeyboard([&](const RawKeyEvent& e) {
    if (e.vk_code == 119 && e.flags == 0) ++downs;
  }));
  Press(XK_F8, true);
  ASSERT_TRUE(WaitFor([&] { return downs >= 5; })) << "the server did not repeat the key";
  Press(XK_F8, false);
  EXPECT_EQ(PressesAfter(1), 1);
  EXPECT_TRUE(hooks->RemoveKeyboard());
}

// While a run goes on F8 stops it whatever modifiers the run holds; idle,
// F8 with a modifier is left to other programs.
TEST_F(HotkeyTest, WidenedF8IsSeenWhateverModifiersAreHeld) {
  ASSERT_TRUE(hotkey_->Register([this] { ++presses_; }));
  for (bool widened : {true, false}) {
    hotkey_->SetAnyModifiers(widened);
    for (KeySym modifier : {XK_Control_L, XK_Shift_L, XK_Alt_L, XK_Control_R}) {
      SCOPED_TRACE(std::string(widened ? "widened, " : "not widened, ") +
                   XKeysymToString(modifier));
      int before = presses_;
      Press(modifier, true);
      Tap(XK_F8);
      Press(modifier, false);
      // F8 alone counts whichever the setting; the events come in order, so
      // once it is counted the one before it has been seen or never will be.
      Tap(XK_F8);
      const int expected = before + (widened ? 2 : 1);
      ASSERT_TRUE(WaitFor([&] { return presses_ >= expected; }, 20s)) << presses_ - before;
      EXPECT_EQ(presses_, expected);
    }
  }
}

TEST_F(HotkeyTest, NarrowedAgainCtrlF8ReachesOtherPrograms) {
  hotkey_->SetAnyModifiers(true);  // before Register: applies to it
  ASSERT_TRUE(hotkey_->Register([this] { ++presses_; }));
  Press(XK_Control_L, true);
  Tap(XK_F8);
  Press(XK_Control_L, false);
  ASSERT_TRUE(WaitFor([&] { return presses_ == 1; }, 10s)) << "Ctrl+F8 while widened";

  hotkey_->SetAnyModifiers(false);
  Window window = client_->OpenWindow(0, 0, 100, 100, KeyPressMask);
  (void)window;
  Press(XK_Control_L, true);
  Tap(XK_F8);
  Press(XK_Control_L, false);
  XEvent event;
  bool f8 = false;
  while (!f8 && client_->NextEventOf({KeyPress}, &event)) {
    f8 = XkbKeycodeToKeysym(client_->get(), static_cast<KeyCode>(event.xkey.keycode), 0, 0) ==
         static_cast<KeySym>(XK_F8);
  }
  EXPECT_TRUE(f8) << "Ctrl+F8 did not reach the window";
  EXPECT_EQ(presses_, 1);
}

// A chosen chord: only that key with those modifiers (and any lock), until
// widened; F8 is an ordinary key then.
TEST_F(HotkeyTest, AChosenChordIsTheHotkeyInsteadOfF8) {
  // The server keeps Ctrl+Alt+F9 (a console switch) to itself: not to be had.
  EXPECT_FALSE(hotkey_->Register(*ParseHotkey("Ctrl+Alt+F9"), [this] { ++presses_; }));
  ASSERT_TRUE(hotkey_->Register(*ParseHotkey("Ctrl+Shift+F9"), [this] { ++presses_; }));
  Tap(XK_F8);
  Tap(XK_F9);
  Press(XK_Control_L, true);
  Tap(XK_F9);  // Ctrl alone is not the chord
  Press(XK_Shift_L, true);
  Lock(LockMask, true);
  Tap(XK_F9);  // the chord, with Caps Lock on
  Lock(LockMask, false);
  Press(XK_Shift_L, false);
  Press(XK_Control_L, false);
  EXPECT_EQ(PressesAfter(1), 1);

  hotkey_->SetAnyModifiers(true);
  Tap(XK_F8);
  Tap(XK_F9);  // widened: F9 whatever is held, nothing held included
  EXPECT_EQ(PressesAfter(2), 2);
}

TEST_F(HotkeyTest, AKeyHeldByAnotherProgramCannotBeRegistered) {
  auto other = OpenOn(server_, OpenX11Hotkey);
  ASSERT_TRUE(other);
  ASSERT_TRUE(other->Register([] {}));
  EXPECT_EQ(hotkey_->Register([this] { ++presses_; }).refusal,
            HotkeyRegistration::Refusal::kTaken);
  // Another key is free.
  EXPECT_TRUE(hotkey_->Register(*ParseHotkey("F9"), [this] { ++presses_; }));
  Tap(XK_F9);
  EXPECT_EQ(PressesAfter(1), 1);
  other->Unregister();
  EXPECT_TRUE(hotkey_->Register([this] { ++presses_; }));
  Tap(XK_F8);
  EXPECT_EQ(PressesAfter(2), 2);
}

// An open menu grabs the keyboard, so the passive grab never fires; the key
// must reach the program all the same, once per press, and only as the
// chord it is.
TEST_F(HotkeyTest, F8IsSeenWhileAnotherClientHoldsTheKeyboard) {
  Window window = client_->OpenWindow(0, 0, 100, 100, KeyPressMask);
  ASSERT_TRUE(hotkey_->Register([this] { ++presses_; }));
  ASSERT_TRUE(WaitFor([&] {
    return XGrabKeyboard(client_->get(), window, False, GrabModeAsync, GrabModeAsync,
                         CurrentTime) == GrabSuccess;
  })) << "the keyboard could not be grabbed";
  Sync();
  Press(XK_Control_L, true);
  Tap(XK_F8);  // not the chord while not widened
  Press(XK_Control_L, false);
  Tap(XK_F8);
  EXPECT_EQ(PressesAfter(1), 1);

  hotkey_->SetAnyModifiers(true);
  Press(XK_Control_L, true);
  Tap(XK_F8);
  Press(XK_Control_L, false);
  EXPECT_EQ(PressesAfter(2), 2);
  XUngrabKeyboard(client_->get(), CurrentTime);
  Sync();
}

// Xvfb's keymap, like many, stops short of F24: such a key is missing, not
// held by another program.
TEST_F(HotkeyTest, AKeyTheKeyboardLacksIsSaidToBeMissing) {
  std::string missing;
  for (int n = 24; n >= 13 && missing.empty(); --n) {
    if (XKeysymToKeycode(client_->get(), XK_F1 + n - 1) == 0) missing = "F" + std::to_string(n);
  }
  if (missing.empty()) GTEST_SKIP() << "this server's keymap has F13 to F24";
  const std::optional<HotkeyChord> chord = ParseHotkey(missing);
  ASSERT_TRUE(chord) << missing;
  EXPECT_EQ(hotkey_->Register(*chord, [this] { ++presses_; }).refusal,
            HotkeyRegistration::Refusal::kNoSuchKey)
      << missing;
  EXPECT_TRUE(hotkey_->Register([this] { ++presses_; })) << "F8 after it";
}

TEST_F(HotkeyTest, AfterUnregisterF8ReachesOtherPrograms) {
  ASSERT_TRUE(hotkey_->Register([this] { ++presses_; }));
  hotkey_->Unregister();
  Window window = client_->OpenWindow(0, 0, 100, 100, KeyPressMask);
  (void)window;
  Tap(XK_F8);
  XEvent event;
  ASSERT_TRUE(client_->NextEventOf({KeyPress}, &event));
  EXPECT_EQ(XkbKeycodeToKeysym(client_->get(), static_cast<KeyCode>(event.xkey.keycode), 0, 0),
            static_cast<KeySym>(XK_F8));
  EXPECT_EQ(presses_, 0);
}

}  // namespace
}  // namespace lansuo
