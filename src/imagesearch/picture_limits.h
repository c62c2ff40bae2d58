#pragma once

#include <cstdint>

namespace lansuo {

// The largest pixel buffer a picture may need (width * height * 3 bytes).
// A header that asks for more is refused before anything is allocated.
inline constexpr uint64_t kMaxPixelBytes = uint64_t{256} << 20;

}  // namespace lansuo
