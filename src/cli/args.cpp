/*
 * Splits a command's words into positional words, valued options and flags by the option sets the
 * caller gives, and stops at the first unknown option or missing value.
 */
#include "cli/args.h"

#include <utility>

namespace lansuo::cli {

bool LooksLikeOption(const std::string& word) { return word.rfind("--", 0) == 0; }

std::optional<Args> ParseArgs(const std::vector<std::string>& words,
                              const std::set<std::string>& with_value,
                              const std::set<std::string>& flags, std::string* error) {
  auto fail = [error](std::string message) -> std::optional<Args> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  Args args;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    // A bare "--" fails the size test and stays positional.
    if (w.size() > 2 && w.rfind("--", 0) == 0) {
      if (with_value.count(w)) {
        if (i + 1 >= words.size()) return fail(w + " needs a value");
        // "--macro --dry-run" is a forgotten value, never a macro named
        // "--dry-run"; a lone "-" stays a value.
        if (LooksLikeOption(words[i + 1])) {
          return fail(w + " needs a value, not the option " + words[i + 1]);
        }
        // A repeated option keeps its last value, since the map entry is overwritten.
        args.values[w] = words[++i];
      } else if (flags.count(w)) {
        args.flags.insert(w);
      } else {
        return fail("unknown option " + w);
      }
    } else {
      args.positional.push_back(w);
    }
  }
  return args;
}

}  // namespace lansuo::cli
