/*
 * Copies the argv words after the program's name, unchanged.
 */
#include "base/command_line.h"

namespace lansuo {

std::vector<std::string> CommandLineWords(int argc, char** argv) {
  // A null argv or argc below one gives no words.
  if (argc < 1 || !argv) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace lansuo
