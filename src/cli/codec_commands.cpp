/*
 * Implements decode and encode, each of which takes exactly one FILE. Decode reads the file, up to
 * kMaxScriptFileBytes, passes it through FileCipher with ScriptKey() and writes the result to
 * standard output. Encode reads all of standard input, passes it through the same FileCipher and
 * key, and writes the result to FILE atomically.
 */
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

// The one FILE of decode and encode; nothing, with the usage printed, when
// the words are not that.
std::optional<std::string> OneFile(const std::string& command,
                                   const std::vector<std::string>& words) {
  std::string error;
  const std::optional<Args> args = ParseArgs(words, OptionsOf(command), &error);
  if (args && args->positional.size() == 1) return args->positional[0];
  // When the arguments parsed but the count of FILEs is wrong, the error names the case: none
  // gives "no FILE given", two or more give "one FILE only".
  if (args) error = args->positional.empty() ? "no FILE given" : "one FILE only";
  PrintUsage(std::cerr, command + ": " + error);
  return std::nullopt;
}

}  // namespace

int Decode(const std::vector<std::string>& words, const Context&) {
  const std::optional<std::string> file = OneFile("decode", words);
  if (!file) return kExitUsage;
  const std::string& path = *file;
  std::string content;
  // A failed read returns exit code 1, and no message is written here.
  if (!ReadInput(path, kMaxScriptFileBytes, content)) return kExitFailure;
  if (!WriteAllToStdout(FileCipher(content, ScriptKey()))) {
    return Failure("cannot write to standard output");
  }
  return kExitOk;
}

int Encode(const std::vector<std::string>& words, const Context&) {
  const std::optional<std::string> file = OneFile("encode", words);
  if (!file) return kExitUsage;
  const std::string& path = *file;
  // Reads bytes up to end of input; stdin was put in binary mode beforehand, so on Windows no
  // bytes are translated.
  std::string plaintext((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  // Only bad() is checked, because reaching end of input also sets failbit, and that is the normal
  // end here.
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
