// lansuo-cli: the command-line front end of the script files and the executor.
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/usage.h"
#include "base/command_line.h"
#include "base/folders.h"
#include "script/cipher.h"

namespace {

using Command = int (*)(const std::vector<std::string>&, const lansuo::cli::Context&);

// Maps each command name to its function, built once on first use.
const std::map<std::string, Command>& Commands() {
  static const std::map<std::string, Command> commands = {
      {"click", lansuo::cli::Click},
      {"decode", lansuo::cli::Decode},
      {"encode", lansuo::cli::Encode},
      {"export", lansuo::cli::Export},
      {"find", lansuo::cli::Find},
      {"import", lansuo::cli::Import},
      {"record", lansuo::cli::Record},
      {"run", lansuo::cli::Run},
  };
  return commands;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lansuo::cli;
  SetUpStandardStreams();
  const std::vector<std::string> all = lansuo::CommandLineWords(argc, argv);

  // --key, --data-root and --hotkey hold for every command and may stand
  // anywhere.
  Context context;
  std::vector<std::string> words;
  for (size_t i = 0; i < all.size(); ++i) {
    const std::string& w = all[i];
    // --help anywhere prints the usage to standard output and exits 0 at once, without checking
    // the words after it.
    if (w == kHelpOption) {
      PrintUsage(std::cout);
      return kExitOk;
    }
    if (GlobalOptionsWithValue().count(w)) {
      if (i + 1 >= all.size()) {
        PrintUsage(std::cerr, w + " needs a value");
        return kExitUsage;
      }
      // The value must not look like an option, so "--data-root --help" is refused and does not
      // swallow --help.
      if (LooksLikeOption(all[i + 1])) {
        PrintUsage(std::cerr, w + " needs a value, not the option " + all[i + 1]);
        return kExitUsage;
      }
      if (w == "--key") {
        // The key reaches every reader and writer through ScriptKey().
        lansuo::SetScriptKey(all[i + 1]);
      } else if (w == "--hotkey") {
        context.hotkey = lansuo::ParseHotkey(all[i + 1]);
        if (!context.hotkey) {
          PrintUsage(std::cerr, "--hotkey " + all[i + 1] + ": " + lansuo::kHotkeyNamesAccepted);
          return kExitUsage;
        }
      } else {
        context.data_root = all[i + 1];
      }
      // Skips the value just consumed, so a repeated --hotkey or --data-root keeps the last one.
      ++i;
      continue;
    }
    words.push_back(w);
  }
  // The default data root applies only when --data-root left the field empty.
  if (context.data_root.empty()) context.data_root = lansuo::DefaultDataRoot();
  if (words.empty()) {
    PrintUsage(std::cerr, "no command given");
    return kExitUsage;
  }
  // The first remaining word names the command and the rest are its words: "--key k run a.l" runs
  // run with just "a.l".
  auto it = Commands().find(words[0]);
  if (it == Commands().end()) {
    PrintUsage(std::cerr, "unknown command " + words[0]);
    return kExitUsage;
  }
  return it->second(std::vector<std::string>(words.begin() + 1, words.end()), context);
}
