#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lansuo::cli {

// What the tool needs of its process, the system's way
// (console_posix.cpp, console_win32.cpp).

// The words of the command line after the program's name, in UTF-8 (on
// Windows read as UTF-16 from the system, never through the code page).
std::vector<std::string> CommandLineWords(int argc, char** argv);

// Standard input and output carry bytes as they are (no line-end or
// end-of-file translation), and a write to a reader that went away fails
// like any other write rather than ending the process.
void SetUpStandardStreams();

// Writes all of `bytes` to standard output; false when it could not.
bool WriteAllToStdout(std::string_view bytes);

}  // namespace lansuo::cli
