// lansuo-cli driven from outside, as a user or a script would.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <set>

#include "base/files.h"
#include "base/text.h"
#include "cli/grammar.h"
#include "cli/usage_text.h"
#include "platform/hotkey_chord.h"
#include "script/cipher.h"
#include "support/run_program.h"

namespace lansuo {
namespace {

using testing::RunProgram;
using testing::TempDir;

testing::ProgramResult Cli(const std::vector<std::string>& args, const std::string& input = {}) {
  return RunProgram(LANSUO_CLI, args, input);
}

std::string AllBytes() {
  std::string data;
  for (int i = 0; i < 3000; ++i) data.push_back(static_cast<char>((i * 131) % 256));
  return data;
}

TEST(CliCodec, EncodeAndDecodeAgreeWithRc4UnderTheScriptKey) {
  ::unsetenv(kScriptKeyVariable);
  TempDir dir;
  const std::string samples[] = {"", AllBytes(), Utf8ToGbk("777,录制脚本,2,1,3|160,5,0"),
                                 "124,640,360|160,1520|125|160,95|126|160,110"};
  for (const std::string& plaintext : samples) {
    auto enc = Cli({"encode", dir / "s.l"}, plaintext);
    ASSERT_EQ(enc.exit_code, 0) << enc.err;
    EXPECT_EQ(enc.out, "");
    EXPECT_EQ(ReadWholeFile(dir / "s.l"), FileCipher(plaintext, kDefaultScriptKey));
    auto dec = Cli({"decode", dir / "s.l"});
    ASSERT_EQ(dec.exit_code, 0) << dec.err;
    EXPECT_EQ(dec.out, plaintext) << "nothing added, nothing lost";
  }
}

TEST(CliCodec, KeyOptionAndVariable) {
  TempDir dir;
  ASSERT_EQ(Cli({"--key", "Key", "encode", dir / "k.l"}, "Plaintext").exit_code, 0);
  EXPECT_EQ(ReadWholeFile(dir / "k.l"), "\xbb\xf3\x16\xe8\xd9\x40\xaf\x0a\xd3");
  EXPECT_EQ(Cli({"decode", dir / "k.l", "--key", "Key"}).out, "Plaintext");
  ::setenv(kScriptKeyVariable, "Key", 1);
  EXPECT_EQ(Cli({"decode", dir / "k.l"}).out, "Plaintext");
  ::setenv(kScriptKeyVariable, "Other", 1);
  EXPECT_EQ(Cli({"--key", "Key", "decode", dir / "k.l"}).out, "Plaintext")
      << "the option wins over the variable";
  ::unsetenv(kScriptKeyVariable);
}

TEST(CliCodec, FailuresSayWhyAndChangeNothing) {
  TempDir dir;
  auto missing = Cli({"decode", dir / "missing.l"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("missing.l"), std::string::npos);
  EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1);

  ASSERT_EQ(Cli({"encode", dir / "s.l"}, "old").exit_code, 0);
  std::string before = ReadWholeFile(dir / "s.l");
  auto to_folder = Cli({"encode", dir.path()}, "new");
  EXPECT_EQ(to_folder.exit_code, 1);
  EXPECT_FALSE(to_folder.err.empty());
  auto no_folder = Cli({"encode", dir / "none/s.l"}, "new");
  EXPECT_EQ(no_folder.exit_code, 1);
  EXPECT_EQ(ReadWholeFile(dir / "s.l"), before);
}

TEST(CliUsage, HelpAndMistakes) {
  auto help = Cli({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("decode FILE"), std::string::npos);
  EXPECT_NE(help.out.find("encode FILE"), std::string::npos);
  const std::vector<std::vector<std::string>> mistakes = {
      {}, {"frobnicate"}, {"decode"}, {"decode", "a", "b"}, {"encode"},
      {"decode", "--bogus", "x"}, {"--key"}};
  for (const auto& args : mistakes) {
    auto r = Cli(args);
    EXPECT_EQ(r.exit_code, 2) << ::testing::PrintToString(args);
    EXPECT_NE(r.err.find("usage:"), std::string::npos);
    EXPECT_EQ(r.out, "");
  }
}

// The program parses what the command table says, and --help prints the
// usage text made from it: each command is one the program runs (an unknown
// option is refused as an option, not the command as unknown), and each of
// its options is known to it.
TEST(CliUsage, TheProgramParsesTheCommandTable) {
  EXPECT_EQ(Cli({"--help"}).out, cli::kUsageText);
  for (const cli::CommandOptions& command : cli::CommandGrammar()) {
    const std::string name(command.name);
    auto unknown = Cli({name, "--no-such-option"});
    EXPECT_EQ(unknown.exit_code, 2) << name;
    EXPECT_NE(unknown.err.find("unknown option --no-such-option"), std::string::npos)
        << name << ": " << unknown.err;
    std::set<std::string> options = command.with_value;
    options.insert(command.flags.begin(), command.flags.end());
    for (const std::string& option : options) {
      // A value that is itself an option: refused before anything runs.
      auto r = Cli({name, option, "--help-me"});
      EXPECT_EQ(r.err.find("unknown option " + option), std::string::npos) << name << ": " << r.err;
    }
  }
}

// The usage text comes after one line that says what was wrong.
TEST(CliUsage, AReasonBeforeTheUsage) {
  const struct {
    std::vector<std::string> args;
    std::string reason;
  } cases[] = {
      {{"decode"}, "lansuo-cli: decode: no FILE given\n"},
      {{"encode"}, "lansuo-cli: encode: no FILE given\n"},
      {{"decode", "a", "b"}, "lansuo-cli: decode: one FILE only\n"},
      {{}, "lansuo-cli: no command given\n"},
      {{"--hotkey", "Hyper+F8", "record", "x.l"},
       std::string("lansuo-cli: --hotkey Hyper+F8: ") + kHotkeyNamesAccepted + "\n"},
  };
  for (const auto& c : cases) {
    auto r = Cli(c.args);
    EXPECT_EQ(r.exit_code, 2) << ::testing::PrintToString(c.args);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.reason);
  }
}

// An option that needs a value never takes the next option as it: the user
// forgot the value, and "--dry-run" as a macro name would run live.
TEST(CliUsage, AnOptionIsNeverTakenAsAValue) {
  TempDir dir;
  const std::vector<std::vector<std::string>> cases = {
      {"--data-root", dir.path(), "run", "--macro", "--dry-run"},
      {"--data-root", dir.path(), "run", "r.l", "--loops", "--dry-run"},
      {"--data-root", dir.path(), "run", "r.l", "--dry-run", "--seed", "--loops", "2"},
      {"--data-root", dir.path(), "run", "r.l", "--dry-run", "--screen", "--"},
      {"find", "p.bmp", "--screen", "--accuracy", "90"},
      {"--key", "--data-root", dir.path(), "decode", "x.l"},
      {"--data-root", "--key", "k", "decode", "x.l"},
      {"run", "r.l", "--hotkey", "--dry-run"},
  };
  for (const auto& args : cases) {
    auto r = Cli(args);
    EXPECT_EQ(r.exit_code, 2) << ::testing::PrintToString(args);
    EXPECT_NE(r.err.find("needs a value, not the option"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // A lone "-" is a value like any other.
  auto dash = Cli({"--data-root", "-", "decode", dir / "missing.l"});
  EXPECT_EQ(dash.exit_code, 1) << dash.err;
}

}  // namespace
}  // namespace lansuo
