// When the user's own input stops a run: the rules, on made-up events.
#include "exec/user_takeover.h"

#include <gtest/gtest.h>

#include <vector>

namespace lansuo {
namespace {

using Kind = UserInputEvent::Kind;

// Each helper sets only the fields its case reads; the rest keep their default values.
UserInputEvent Injected() { return {.kind = Kind::kInjectedMove}; }
UserInputEvent Moved(int32_t dx, int32_t dy) { return {.kind = Kind::kUserMove, .dx = dx, .dy = dy}; }
UserInputEvent Button() { return {.kind = Kind::kUserButton}; }
UserInputEvent Key(uint8_t vk) { return {.kind = Kind::kUserKey, .vk = vk}; }

TEST(UserTakeover, TakesOverOnTheUsersOwnInputOnly) {
  constexpr HotkeyChord kCtrlF9{.vk = kVkF9, .ctrl = true};
  struct Case {
    const char* what;
    HotkeyChord hotkey;
    std::vector<UserInputEvent> events;
    bool taken;
  };
  // From these cases: a user's moves count by where they leave the pointer in all, so 8 pixels
  // does not take over and 9 does, and any injected move starts that count again; a button, the
  // wheel or any key takes over, except the hotkey, the chosen chord's own modifier and modifiers
  // alone.
  const Case cases[] = {
      {"the run's own moves, however far", kDefaultHotkey, {Injected(), Injected()}, false},
      {"a move of exactly 8 pixels", kDefaultHotkey, {Moved(8, 0)}, false},
      {"a move of 9 pixels", kDefaultHotkey, {Moved(0, -9)}, true},
      {"small moves that add up beyond 8", kDefaultHotkey, {Moved(5, 5), Moved(1, 1)}, true},
      {"small moves there and back", kDefaultHotkey, {Moved(6, 0), Moved(-6, 0), Moved(6, 0)}, false},
      {"the run puts the pointer back between nudges", kDefaultHotkey,
       {Moved(6, 0), Injected(), Moved(6, 0), Injected(), Moved(0, 6)}, false},
      {"a button or the wheel", kDefaultHotkey, {Button()}, true},
      {"a key", kDefaultHotkey, {Key(kVkA)}, true},
      {"a key without a virtual key", kDefaultHotkey, {Key(0)}, true},
      {"the hotkey", kDefaultHotkey, {Key(kVkF8)}, false},
      {"the chosen hotkey and its modifier", kCtrlF9, {Key(kVkLeftCtrl), Key(kVkF9)}, false},
      {"F8 when another key is the hotkey", kCtrlF9, {Key(kVkF8)}, true},
      {"modifiers alone", kDefaultHotkey,
       {Key(kVkShift), Key(kVkRightShift), Key(kVkCtrl), Key(kVkRightAlt), Key(kVkLeftWindows)},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int calls = 0;
    // A fresh takeover per case, so no case's events carry into the next; calls counts how often
    // the callback fires.
    UserTakeover takeover(c.hotkey, [&] { ++calls; });
    for (const UserInputEvent& event : c.events) takeover.Notice(event);
    EXPECT_EQ(takeover.taken(), c.taken);
    EXPECT_EQ(calls, c.taken ? 1 : 0);
  }
}

TEST(UserTakeover, TellsOnceWhateverFollows) {
  int calls = 0;
  UserTakeover takeover(kDefaultHotkey, [&] { ++calls; });
  // The first key takes over; the button, the far move and the second key that follow must not
  // fire the callback again.
  for (const UserInputEvent& event : {Key(kVkA), Button(), Moved(100, 100), Key(kVkB)}) {
    takeover.Notice(event);
  }
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace lansuo
