#pragma once

#include <vector>

namespace lansuo::x11 {

// The modifier states under which the hotkey is grabbed. A passive key grab
// matches one exact modifier state, so a grab is needed for each state that
// should reach us. `lock_masks` are the modifier bits of the lock keys
// (Caps Lock, and Num Lock or Scroll Lock where they are modifiers), each
// taken as a whole. Without `any_modifiers`: every combination of the lock
// bits, so F8 works whichever locks are on yet Ctrl+F8 stays free. With it:
// every combination of the eight modifier bits (Shift, Lock, Control,
// Mod1 to Mod5). The lock combinations come first, each mask once.
// `chord` holds the modifier bits of the chosen chord (Ctrl+Alt+F9's Control
// and Mod1): each lock combination is taken with them.
std::vector<unsigned int> HotkeyGrabMasks(const std::vector<unsigned int>& lock_masks,
                                          bool any_modifiers, unsigned int chord = 0);

}  // namespace lansuo::x11
