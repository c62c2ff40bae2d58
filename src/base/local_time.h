#pragma once

#include <ctime>

namespace lansuo {

// `t` broken down in the user's time zone, safely from any thread
// (local_time_posix.cpp, local_time_win32.cpp). A time the system cannot
// convert gives the zeroed std::tm.
std::tm LocalTime(std::time_t t);

}  // namespace lansuo
