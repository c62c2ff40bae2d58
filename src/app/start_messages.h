#pragma once

#include <string>

namespace lansuo::app {

// What the program says before its window opens, or instead of it: the
// usage (--help), a usage error, a warning at start.
enum class StartMessage { kHelp, kUsageError, kWarning };

// Says `text` (UTF-8, lines ending in "\n"): standard output for the help,
// standard error for the rest. A Windows program started without either (from
// the desktop, where a program with windows has no console) writes to the
// console it was started from when there is one, else shows the text in a
// message box and returns once the user has closed it.
void SayAtStart(StartMessage kind, const std::string& text);

}  // namespace lansuo::app
