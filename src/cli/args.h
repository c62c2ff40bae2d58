#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/grammar.h"

namespace lansuo::cli {

// The words of one command line after the command name.
struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;  // --name VALUE
  std::set<std::string> flags;                // --name

  bool Has(const std::string& name) const { return values.count(name) || flags.count(name); }
  std::optional<std::string> Value(const std::string& name) const {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
};

// Whether a word is an option ("--" and more) rather than a value.
bool LooksLikeOption(const std::string& word);

// Splits `words` by the options the command knows: `with_value` take the next
// word, `flags` stand alone. An unknown option, or a missing value (also
// one that is itself an option), gives
// nullopt and a message in `*error` (when `error` is not null).
std::optional<Args> ParseArgs(const std::vector<std::string>& words,
                              const std::set<std::string>& with_value,
                              const std::set<std::string>& flags, std::string* error);
// The same with a command's options from the command table.
inline std::optional<Args> ParseArgs(const std::vector<std::string>& words,
                                     const CommandOptions& options, std::string* error) {
  return ParseArgs(words, options.with_value, options.flags, error);
}

}  // namespace lansuo::cli
