#include <cstdio>
#include <iostream>
#include <iterator>

#include "base/files.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/usage.h"
#include "script/cipher.h"
#include "script/script_file.h"

namespace lansuo::cli {
namespace {

std::optional<Args> OneFile(const std::string& command, const std::vector<std::string>& words) {
  std::string error;
  auto args = ParseArgs(words, {}, {}, &error);
  if (args && args->positional.size() != 1) {
    error = args->positional.empty() ? "no FILE given" : "one FILE only";
    args.reset();
  }
  if (!args) {
    PrintUsage(std::cerr, command + ": " + error);
    return std::nullopt;
  }
  return args;
}

}  // namespace

int Decode(const std::vector<std::string>& words, const Context&) {
  auto args = OneFile("decode", words);
  if (!args) return kExitUsage;
  const std::string& path = args->positional[0];
  std::string content;
  if (!ReadInput(path, kMaxScriptFileBytes, content)) return kExitFailure;
  if (!WriteAllToStdout(FileCipher(content, ScriptKey()))) {
    return Failure("cannot write to standard output");
  }
  return kExitOk;
}

int Encode(const std::vector<std::string>& words, const Context&) {
  auto args = OneFile("encode", words);
  if (!args) return kExitUsage;
  const std::string& path = args->positional[0];
  std::string plaintext((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (std::cin.bad()) {
    return Failure("cannot read standard input");
  }
  if (const IoResult written = WriteFileAtomic(path, FileCipher(plaintext, ScriptKey()));
      !written) {
    return Failure("cannot write " + path + ": " + ReasonText(written.error));
  }
  return kExitOk;
}

}  // namespace lansuo::cli
