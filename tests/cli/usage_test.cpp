// The usage text of lansuo-cli against the command table its parser uses:
// every command and option the program parses is in the text, the text names
// no other, and its paths are those of the system it runs on.
#include <gtest/gtest.h>

#include <cctype>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "cli/grammar.h"
#include "cli/usage_text.h"

namespace lansuo::cli {
namespace {

// The text of each command's entries (a command may have more than one, as
// run has), from the lines between "commands:" and "options:". An entry
// starts with a line indented by two spaces and a letter.
std::map<std::string, std::string> CommandEntries(std::string_view text) {
  std::map<std::string, std::string> entries;
  std::istringstream in{std::string(text)};
  std::string line, current;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line == "commands:") {
      inside = true;
      continue;
    }
    if (line == "options:") break;
    if (!inside || line.empty()) continue;
    if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && std::isalpha(static_cast<unsigned char>(line[2]))) {
      current = line.substr(2, line.find(' ', 2) - 2);
    }
    entries[current] += line + "\n";
  }
  return entries;
}

bool IsOptionLetter(char c) { return (c >= 'a' && c <= 'z') || c == '-'; }

// Every "--word" of the text.
std::set<std::string> OptionsIn(const std::string& text) {
  std::set<std::string> found;
  for (size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at)) {
    size_t end = at + 2;
    while (end < text.size() && IsOptionLetter(text[end])) ++end;
    if (end > at + 2) found.insert(text.substr(at, end - at));
    at = end;
  }
  return found;
}

// Whether `option` appears followed by a space and a capital (its value).
bool ShownWithValue(const std::string& text, const std::string& option) {
  const std::string with = option + " ";
  for (size_t at = text.find(with); at != std::string::npos; at = text.find(with, at + 1)) {
    const size_t next = at + with.size();
    if (next < text.size() && text[next] >= 'A' && text[next] <= 'Z') return true;
  }
  return false;
}

std::string OptionsSection(std::string_view text) {
  const size_t at = text.find("\noptions:\n");
  return at == std::string_view::npos ? std::string() : std::string(text.substr(at));
}

TEST(CliUsageText, EveryCommandAndOptionParsedIsInTheTextAndNoOther) {
  const auto entries = CommandEntries(kUsageText);
  std::set<std::string> named;
  for (const auto& [name, entry] : entries) named.insert(name);
  std::set<std::string> parsed;
  for (const CommandOptions& command : CommandGrammar()) parsed.insert(std::string(command.name));
  EXPECT_EQ(named, parsed) << "the commands of the usage text and of the parser";

  for (const CommandOptions& command : CommandGrammar()) {
    const std::string name(command.name);
    if (!entries.count(name)) continue;
    std::set<std::string> expected = command.with_value;
    expected.insert(command.flags.begin(), command.flags.end());
    EXPECT_EQ(OptionsIn(entries.at(name)), expected) << "the options of " << name;
    // An option that takes a value is shown with it.
    for (const std::string& option : command.with_value) {
      EXPECT_TRUE(ShownWithValue(entries.at(name), option))
          << name << " " << option << " is shown without its value";
    }
  }

  std::set<std::string> global = GlobalOptionsWithValue();
  global.insert(std::string(kHelpOption));
  const std::string options = OptionsSection(kUsageText);
  std::set<std::string> listed;
  std::istringstream in(options);
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, 4, "  --") == 0) listed.insert(line.substr(2, line.find(' ', 2) - 2));
  }
  EXPECT_EQ(listed, global) << "the options every command takes";
  for (const std::string& option : GlobalOptionsWithValue()) {
    EXPECT_NE(std::string(kUsageText).find("[" + option + " "), std::string::npos)
        << option << " is missing from the usage line";
  }
}

TEST(CliUsageText, NamesThePathsAndStopRequestsOfThisSystem) {
  const std::string text(kUsageText);
  EXPECT_EQ(text.find('@'), std::string::npos) << "a placeholder was left in:\n" << text;
  EXPECT_EQ(text.back(), '\n');
#ifdef _WIN32
  for (const char* linux_only : {"~/", "XDG_DATA_HOME", ".local", "SIGINT", "/settings.ini"}) {
    EXPECT_EQ(text.find(linux_only), std::string::npos) << linux_only << " in:\n" << text;
  }
  EXPECT_NE(text.find("DIR\\settings.ini"), std::string::npos);
  EXPECT_NE(text.find("Ctrl-C"), std::string::npos);
#else
  EXPECT_NE(text.find("DIR/settings.ini"), std::string::npos);
  EXPECT_NE(text.find("~/.local/share/lansuo/soft_data"), std::string::npos);
  EXPECT_NE(text.find("SIGINT / SIGTERM"), std::string::npos);
#endif
}

}  // namespace
}  // namespace lansuo::cli
