// The user's input told apart by the hooks' injected flags (the Windows way),
// on fake hooks.
#include "platform/hooks_user_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_input_hooks.h"

namespace lansuo {
namespace {

using Kind = UserInputEvent::Kind;

// Turns each event into a short phrase so the whole sequence can be compared at once. The "?"
// after the switch covers values outside the four kinds.
std::string Said(const UserInputEvent& event) {
  switch (event.kind) {
    case Kind::kInjectedMove: return "injected move";
    case Kind::kUserMove: return "move " + std::to_string(event.dx) + " " + std::to_string(event.dy);
    case Kind::kUserButton: return "button";
    case Kind::kUserKey: return "key " + std::to_string(event.vk);
  }
  return "?";
}

// Omitted flags default to 0, which the test treats as input from the user.
RawMouseEvent Mouse(uint32_t message, int32_t x, int32_t y, uint32_t flags = 0) {
  return {.message = message, .x = x, .y = y, .flags = flags};
}

TEST(HooksUserInput, ToldApartByTheInjectedFlags) {
  auto owned = std::make_unique<testing::FakeInputHooks>();
  testing::FakeInputHooks& hooks = *owned;
  HooksUserInput watch(std::move(owned));
  std::vector<std::string> said;
  ASSERT_TRUE(watch.Start([&](const UserInputEvent& event) { said.push_back(Said(event)); }));
  // The first move produces no event and only sets the point that the next move is measured from.
  // So 100,100 to 103,96 gives "move 3 -4".
  hooks.Push(Mouse(kWmMouseMove, 100, 100));     // only marks where the pointer is
  hooks.Push(Mouse(kWmMouseMove, 103, 96));
  hooks.Push(Mouse(kWmMouseMove, 500, 500, 0x01));  // LLMHF_INJECTED
  // The injected move at 500,500 also becomes the reference point, so this move is reported as 10
  // 0.
  hooks.Push(Mouse(kWmMouseMove, 510, 500));        // counted from the run's point
  // The injected button press gives no event. The release and the right press each give "button",
  // while the wheel gives nothing.
  hooks.Push(Mouse(kWmLButtonDown, 510, 500, 0x02));  // LLMHF_LOWER_IL_INJECTED
  hooks.Push(Mouse(kWmLButtonUp, 510, 500));
  hooks.Push(Mouse(kWmRButtonDown, 510, 500));
  hooks.Push(Mouse(kWmMouseWheel, 510, 500));
  hooks.Push(RawKeyEvent{.vk_code = 65, .flags = 0x10});  // LLKHF_INJECTED
  // Neither the injected key nor the key release gives an event. Only the plain press of 67 is
  // reported.
  hooks.Push(RawKeyEvent{.vk_code = 66, .flags = kHookKeyUp});
  hooks.Push(RawKeyEvent{.vk_code = 67});
  EXPECT_EQ(said, (std::vector<std::string>{"move 3 -4", "injected move", "move 10 0", "button",
                                            "button", "key 67"}));
  // Stop must remove both hooks from the fake.
  watch.Stop();
  EXPECT_FALSE(hooks.mouse_hooked());
  EXPECT_FALSE(hooks.keyboard_hooked());
}

TEST(HooksUserInput, NoWatchWithoutBothHooks) {
  auto owned = std::make_unique<testing::FakeInputHooks>();
  // With installation failing, Start must report false rather than watch on one hook or none.
  owned->fail_install = true;
  HooksUserInput watch(std::move(owned));
  EXPECT_FALSE(watch.Start([](const UserInputEvent&) {}));
}

}  // namespace
}  // namespace lansuo
