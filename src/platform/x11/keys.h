#pragma once

#include <cstdint>

namespace lansuo::x11 {

// Virtual-key codes and X keysyms, both ways, for a US layout. Keysyms are
// plain integers here (Xlib's KeySym), 0 meaning none.

// The keysym a virtual key is sent as: the key's own symbol at its first
// level (lower-case letters, unshifted punctuation, the keypad's digits).
unsigned long KeysymForVk(uint8_t vk);

// The keysym of a keyboard input record: like KeysymForVk, except that the
// generic Shift, Ctrl and Alt codes take their side from the scan code and
// the extended flag, and Enter with the extended flag is the keypad's.
unsigned long KeysymForKeyRecord(uint16_t vk, uint16_t scan, bool extended);

// The virtual key a keysym is reported as, with the side-specific modifier
// codes, and whether that key is an extended one. vk 0 when none.
struct VirtualKey {
  uint8_t vk = 0;
  bool extended = false;
};
VirtualKey VkForKeysym(unsigned long keysym);

}  // namespace lansuo::x11
