#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "archive/macro_archive.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/usage.h"

namespace lansuo::cli {
namespace {

// The positional words of export and import, exactly `count` of them;
// nothing, with the usage printed, when the words are not that.
std::optional<std::vector<std::string>> Words(const std::string& command,
                                              const std::vector<std::string>& words,
                                              size_t count, const char* what) {
  std::string error;
  const std::optional<Args> args = ParseArgs(words, OptionsOf(command), &error);
  if (args && args->positional.size() == count) return args->positional;
  if (args) error = std::string("needs ") + what;
  PrintUsage(std::cerr, command + ": " + error);
  return std::nullopt;
}

}  // namespace

int Export(const std::vector<std::string>& words, const Context& context) {
  const auto args = Words("export", words, 2, "NAME OUT.zip");
  if (!args) return kExitUsage;
  const std::string& name = (*args)[0];
  const std::string& out = (*args)[1];
  const ArchiveOutcome exported = ExportMacro(context.data_root, name, out);
  if (!exported) {
    // A macro looked for in another data folder than the user thought: say
    // how to name the right one.
    const std::string hint =
        exported.error == ArchiveError::kNoSuchMacro ? " (--data-root DIR names another data folder)"
                                                     : "";
    return Failure("cannot export " + name + " to " + out + ": " + ArchiveErrorText(exported) +
                   hint);
  }
  for (const std::string& left_out : exported.skipped) {
    std::cerr << "lansuo-cli: left out " << left_out << " (a link or a special file)\n";
  }
  for (const std::string& recording : exported.missing_recordings) {
    std::cerr << "lansuo-cli: the macro replays the recording " << recording
              << ", which is not in " << exported.searched << ": left out\n";
  }
  std::cout << "exported " << name << " to " << out << "\n";
  return kExitOk;
}

int Import(const std::vector<std::string>& words, const Context& context) {
  const auto args = Words("import", words, 1, "IN.zip");
  if (!args) return kExitUsage;
  const std::string& in = (*args)[0];
  const ArchiveOutcome imported = ImportMacro(context.data_root, in);
  if (!imported) return Failure("cannot import " + in + ": " + ArchiveErrorText(imported));
  // The name the macro got is the one thing a script needs from the output.
  std::cout << "imported " << imported.macro_name << "\n";
  if (imported.renamed) {
    std::cerr << "lansuo-cli: the archive's macro name is taken: imported as "
              << imported.macro_name << "\n";
  }
  for (const auto& [name, given] : imported.recordings) {
    if (given != name) {
      std::cerr << "lansuo-cli: the recording name " << name << " is taken: imported as " << given
                << " (the macro replays it under that name)\n";
    }
  }
  return kExitOk;
}

}  // namespace lansuo::cli
