#pragma once

#include <string>
#include <vector>

namespace lansuo {

// The words of the command line after the program's name, in UTF-8: on
// Windows read as UTF-16 from the system, never through the code page
// (command_line_posix.cpp, command_line_win32.cpp).
std::vector<std::string> CommandLineWords(int argc, char** argv);

}  // namespace lansuo
