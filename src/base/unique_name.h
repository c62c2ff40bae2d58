#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lansuo {

// The name made from a date-and-time text and an uptime in milliseconds: the
// MD5 of the text immediately followed by the uptime in decimal, characters
// 3 to 15 (counting from 1) of its hexadecimal form, in upper case.
std::string UniqueNameFrom(std::string_view date_time, uint64_t uptime_ms);

// A fresh name of 13 upper-case hexadecimal digits from the current local
// date and time and the uptime. Two calls in one process never give the same
// name: a call within the same millisecond as the one before counts the
// uptime one millisecond on.
std::string UniqueName();

}  // namespace lansuo
