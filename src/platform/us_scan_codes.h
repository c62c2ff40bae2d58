#pragma once

#include <cstdint>

namespace lansuo {

// The set-1 scan code of a virtual key on a US keyboard, as the system's
// virtual-key to scan-code mapping gives it: the code without its extended
// prefix (the Up arrow gives 0x48, like numeric-pad 8). 0 when the key has
// no scan code.
uint16_t UsScanCode(uint8_t vk);

}  // namespace lansuo
