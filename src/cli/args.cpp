#include "cli/args.h"

namespace lansuo::cli {

bool LooksLikeOption(const std::string& word) { return word.rfind("--", 0) == 0; }

std::optional<Args> ParseArgs(const std::vector<std::string>& words,
                              const std::set<std::string>& with_value,
                              const std::set<std::string>& flags, std::string& error) {
  Args args;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w.size() > 2 && w.rfind("--", 0) == 0) {
      if (with_value.count(w)) {
        if (i + 1 >= words.size()) {
          error = w + " needs a value";
          return std::nullopt;
        }
        // "--macro --dry-run" is a forgotten value, never a macro named
        // "--dry-run"; a lone "-" stays a value.
        if (LooksLikeOption(words[i + 1])) {
          error = w + " needs a value, not the option " + words[i + 1];
          return std::nullopt;
        }
        args.values[w] = words[++i];
      } else if (flags.count(w)) {
        args.flags.insert(w);
      } else {
        error = "unknown option " + w;
        return std::nullopt;
      }
    } else {
      args.positional.push_back(w);
    }
  }
  return args;
}

}  // namespace lansuo::cli
