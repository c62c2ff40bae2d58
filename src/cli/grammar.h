#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lansuo::cli {

// What a command parses after its name: options that take the next word,
// options that stand alone. The usage text (usage.txt) names them all.
struct CommandOptions {
  std::string_view name;
  std::set<std::string> with_value;
  std::set<std::string> flags;
};

// Every command of lansuo-cli with its options, in the usage text's order.
inline const std::vector<CommandOptions>& CommandGrammar() {
  static const std::vector<CommandOptions> grammar = {
      {"decode", {}, {}},
      {"encode", {}, {}},
      {"find", {"--screen", "--accuracy"}, {"--explain", "--all", "--any-scale"}},
      {"record", {}, {}},
      {"run",
       {"--macro", "--loops", "--seed", "--screen-size", "--screen", "--stop-at",
        "--anchor-wait", "--speed", "--jitter-wait", "--jitter-pixels"},
       {"--dry-run", "--explain", "--anchored", "--stop-on-input"}},
      {"click",
       {"--interval", "--button", "--at", "--count", "--hold", "--seed", "--jitter-wait",
        "--jitter-pixels", "--screen-size", "--stop-at"},
       {"--double", "--dry-run", "--stop-on-input"}},
      {"export", {}, {}},
      {"import", {}, {}},
  };
  return grammar;
}

// The options of the command `name`, which must be one of CommandGrammar's.
inline const CommandOptions& OptionsOf(std::string_view name) {
  for (const CommandOptions& command : CommandGrammar()) {
    if (command.name == name) return command;
  }
  static const CommandOptions none;
  return none;
}

// The options every command takes, anywhere on the line: these take a
// value, and --help stands alone.
inline const std::set<std::string>& GlobalOptionsWithValue() {
  static const std::set<std::string> options = {"--key", "--data-root", "--hotkey"};
  return options;
}
inline constexpr std::string_view kHelpOption = "--help";

}  // namespace lansuo::cli
