#pragma once

#include <cstdint>
#include <string_view>

namespace lansuo {

// Reads an integer the way every field and edit box of the program is read:
// leading blanks skipped, an optional sign, then the leading decimal digits;
// no digits give 0. Values beyond 32 bits saturate at INT32_MIN / INT32_MAX.
int32_t ReadInt(std::string_view text);

// The same rule with 64-bit saturation.
int64_t ReadInt64(std::string_view text);

}  // namespace lansuo
