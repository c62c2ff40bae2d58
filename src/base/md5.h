#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lansuo {

// MD5 (RFC 1321).
std::array<uint8_t, 16> Md5(std::string_view data);

// The digest as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view data);

}  // namespace lansuo
