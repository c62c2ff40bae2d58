#include "cli/usage.h"

#include <iostream>

#include "base/files.h"
#include "cli/commands.h"
#include "cli/stop_requests.h"

namespace lansuo::cli {

void PrintUsage(std::ostream& out, const std::string& reason) {
  if (!reason.empty()) out << "lansuo-cli: " << reason << "\n";
  out << "usage: lansuo-cli [--key KEY] [--data-root DIR] [--hotkey KEY] COMMAND [ARGS]\n"
         "\n"
         "commands:\n"
         "  decode FILE   write the deciphered bytes of a script file to standard output\n"
         "  encode FILE   encipher standard input into FILE (replaced atomically)\n"
         "  find PICTURE [--screen SCREEN] [--accuracy PERCENT] [--explain]\n"
         "                look for the picture in the screen capture (any picture files),\n"
         "                or on the desktop's screen without --screen, accuracy as typed\n"
         "                in the editor (default 100); prints \"found X Y\" (the top-left\n"
         "                corner) or \"not found\" (exit 1); --explain adds a line with the\n"
         "                place found or the nearest place, the share of the picture's\n"
         "                pixels within the tolerance there and the largest difference\n"
         "  record OUT.l  record the desktop's mouse and keyboard input until the hotkey\n"
         "                (or " << kStopRequestNames << ") and write it enciphered to OUT.l\n"
         "  run FILE.l | run --macro NAME  [--loops N] [--seed S]\n"
         "                send the input of the recording (or of the macro NAME in the data\n"
         "                folder) to the desktop, again and again until the hotkey (or\n"
         "                " << kStopRequestNames << "), or N passes\n"
         "  run FILE.l | run --macro NAME  --dry-run [--loops N] [--seed S]\n"
         "                [--screen-size WxH] [--screen PICTURE] [--stop-at MS] [--explain]\n"
         "                print the input a run of the recording (or of the macro NAME in\n"
         "                the data folder) would send, one record a line with its virtual\n"
         "                time: \"T mouse DX DY WHEEL FLAGS\" or \"T key CODE SCAN FLAGS\";\n"
         "                N passes (default 1), every capture showing PICTURE, primary\n"
         "                screen WxH (default 1920x1080), stopped as by F8 at MS; --explain\n"
         "                writes after each picture search \"T find: \" and the line of\n"
         "                find --explain to standard error\n"
         "  export NAME OUT.zip\n"
         "                write the macro NAME of the data folder (its script and every\n"
         "                picture) into the zip file OUT.zip (replaced atomically)\n"
         "  import IN.zip read a macro archive into a new macro of the data folder, under\n"
         "                its own name or a fresh one when that is taken (never replacing\n"
         "                a macro); prints \"imported NAME\"; a hostile or damaged archive\n"
         "                is refused and leaves nothing behind\n"
         "\n"
         "options:\n"
         "  --key KEY        the script key (default: LANSUO_SCRIPT_KEY or the built-in key)\n"
         "  --data-root DIR  the data folder (default: soft_data beside the program; for a\n"
         "                   copy installed on Linux, $XDG_DATA_HOME/lansuo/soft_data, else\n"
         "                   ~/.local/share/lansuo/soft_data)\n"
         "  --hotkey KEY     the key that stops record and run, for this command\n"
         "                   (default: the one the window remembers in DIR/settings.ini,\n"
         "                   else F8): F1..F24, Pause, ScrollLock, A..Z, 0..9, ... after\n"
         "                   any of Ctrl+, Alt+, Shift+ (for example F9, Ctrl+Shift+F8)\n"
         "  --help           this text\n";
}

int Failure(const std::string& message) {
  std::cerr << "lansuo-cli: " << message << "\n";
  return kExitFailure;
}

bool ReadInput(const std::string& path, uint64_t max_bytes, std::string& out) {
  const IoResult read = ReadFileLimited(path, out, max_bytes);
  if (!read) Failure("cannot read " + path + ": " + ReasonText(read.error));
  return static_cast<bool>(read);
}

}  // namespace lansuo::cli
