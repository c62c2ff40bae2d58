#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/files.h"
#include "support/temp_dir.h"

namespace lansuo::testing {

struct ProgramResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

inline std::string ShellQuote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

// Runs a program with `args`, feeding `input` on its standard input, and
// collects its exit code and both outputs byte for byte.
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::string& input = {}) {
  TempDir io;
  WriteFileAtomic(io / "in", input);
  std::string command = ShellQuote(program);
  for (const auto& a : args) command += " " + ShellQuote(a);
  command += " <" + ShellQuote(io / "in") + " >" + ShellQuote(io / "out") + " 2>" +
             ShellQuote(io / "err");
  ProgramResult result;
  int status = std::system(command.c_str());
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadWholeFile(io / "out");
  result.err = ReadWholeFile(io / "err");
  return result;
}

}  // namespace lansuo::testing
