#include "cli/usage.h"

namespace lansuo::cli {

void PrintUsage(std::ostream& out, const std::string& reason) {
  if (!reason.empty()) out << "lansuo-cli: " << reason << "\n";
  out << "usage: lansuo-cli [--key KEY] [--data-root DIR] COMMAND [ARGS]\n"
         "\n"
         "commands:\n"
         "  decode FILE   write the deciphered bytes of a script file to standard output\n"
         "  encode FILE   encipher standard input into FILE (replaced atomically)\n"
         "\n"
         "options:\n"
         "  --key KEY        the script key (default: LANSUO_SCRIPT_KEY or the built-in key)\n"
         "  --data-root DIR  the data folder (default: soft_data beside the program)\n"
         "  --help           this text\n";
}

}  // namespace lansuo::cli
