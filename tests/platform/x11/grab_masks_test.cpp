#include "platform/x11/grab_masks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace lansuo::x11 {
namespace {

constexpr unsigned int kShift = 1, kLock = 2, kControl = 4, kMod1 = 8, kMod2 = 16, kMod3 = 32;

TEST(HotkeyGrabMasks, LockCombinationsAloneOrEveryModifierState) {
  const struct {
    const char* name;
    std::vector<unsigned int> locks;
    bool any;
    std::vector<unsigned int> first;  // the lock combinations, in this order
  } cases[] = {
      {"no locks", {}, false, {0}},
      {"Caps Lock", {kLock}, false, {0, kLock}},
      {"Caps and Num Lock", {kLock, kMod2}, false, {0, kLock, kMod2, kLock | kMod2}},
      {"Caps, Num and Scroll Lock", {kLock, kMod2, kMod3}, false,
       {0, kLock, kMod2, kLock | kMod2, kMod3, kLock | kMod3, kMod2 | kMod3,
        kLock | kMod2 | kMod3}},
      {"a lock named twice", {kLock, kLock}, false, {0, kLock}},
      {"bits beyond the eight modifiers", {kLock | 0x100}, false, {0, kLock}},
      {"widened", {kLock, kMod2}, true, {0, kLock, kMod2, kLock | kMod2}},
      {"widened without locks", {}, true, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<unsigned int> masks = HotkeyGrabMasks(c.locks, c.any);
    ASSERT_GE(masks.size(), c.first.size());
    EXPECT_EQ(std::vector<unsigned int>(masks.begin(), masks.begin() + c.first.size()), c.first);
    const std::set<unsigned int> distinct(masks.begin(), masks.end());
    EXPECT_EQ(distinct.size(), masks.size()) << "each mask once";
    if (c.any) {
      EXPECT_EQ(masks.size(), 256u) << "every state of the eight modifiers";
      EXPECT_EQ(*distinct.rbegin(), 0xFFu);
    } else {
      EXPECT_EQ(masks.size(), c.first.size()) << "nothing beyond the locks";
    }
    const bool has_control = std::count(masks.begin(), masks.end(), kControl) > 0;
    const bool has_shift_alt = std::count(masks.begin(), masks.end(), kShift | kMod1) > 0;
    EXPECT_EQ(has_control, c.any);
    EXPECT_EQ(has_shift_alt, c.any);
  }
}

TEST(HotkeyGrabMasks, AChordsModifiersJoinEveryLockCombination) {
  EXPECT_EQ(HotkeyGrabMasks({kLock, kMod2}, false, kControl | kMod1),
            (std::vector<unsigned int>{kControl | kMod1, kControl | kMod1 | kLock,
                                       kControl | kMod1 | kMod2,
                                       kControl | kMod1 | kLock | kMod2}));
  const std::vector<unsigned int> widened = HotkeyGrabMasks({kLock}, true, kShift);
  ASSERT_EQ(widened.size(), 256u);
  EXPECT_EQ(widened[0], kShift) << "the chord comes first";
  EXPECT_EQ(widened[1], kShift | kLock);
}

}  // namespace
}  // namespace lansuo::x11
