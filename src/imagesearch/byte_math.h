#pragma once

#include <cstdint>

namespace lansuo {

// The arithmetic of 8-bit colour channels, written once for every reader,
// writer and search of pictures.

// `value` limited to 0..255. (Kept to 32 bits: vector code clamps it fast.)
constexpr uint8_t ClampByte(int32_t value) {
  return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// The product of two channel values as a fraction of 255, rounded: a colour
// laid over black by its alpha, a CMYK ink by its black.
constexpr uint8_t MultiplyBytes(unsigned value, unsigned fraction) {
  return static_cast<uint8_t>((value * fraction + 127) / 255);
}

// A channel of 0..`most` (a mask of fewer or more than 8 bits) stretched to
// 0..255, rounded. `most` is at least 1.
constexpr uint8_t WidenToByte(uint64_t value, uint64_t most) {
  return static_cast<uint8_t>((value * 255 + most / 2) / most);
}

}  // namespace lansuo
