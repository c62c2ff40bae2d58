#pragma once

#include <string_view>

namespace lansuo::cli {

// What the tool needs of its process, the system's way
// (console_posix.cpp, console_win32.cpp).

// Standard input and output carry bytes as they are (no line-end or
// end-of-file translation), and a write to a reader that went away fails
// like any other write rather than ending the process.
void SetUpStandardStreams();

// Writes all of `bytes` to standard output; false when it could not.
bool WriteAllToStdout(std::string_view bytes);

}  // namespace lansuo::cli
