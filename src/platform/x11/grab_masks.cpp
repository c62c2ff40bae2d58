#include "platform/x11/grab_masks.h"

#include <algorithm>

namespace lansuo::x11 {
namespace {

constexpr unsigned int kAllModifierBits = 0xFF;  // ShiftMask ... Mod5Mask

}  // namespace

std::vector<unsigned int> HotkeyGrabMasks(const std::vector<unsigned int>& lock_masks,
                                          bool any_modifiers, unsigned int chord) {
  std::vector<unsigned int> masks = {chord & kAllModifierBits};
  auto add = [&](unsigned int mask) {
    if (std::find(masks.begin(), masks.end(), mask) == masks.end()) masks.push_back(mask);
  };
  // Every combination: each lock joins every mask so far (at most 256).
  for (unsigned int lock : lock_masks) {
    lock &= kAllModifierBits;
    const size_t before = masks.size();
    for (size_t i = 0; i < before; ++i) add(masks[i] | lock);
  }
  if (any_modifiers) {
    for (unsigned int mask = 0; mask <= kAllModifierBits; ++mask) add(mask);
  }
  return masks;
}

}  // namespace lansuo::x11
