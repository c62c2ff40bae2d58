#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "base/files.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace lansuo::testing {

struct ProgramResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs a program with `args`, feeding `input` on its standard input, and
// collects its exit code (-1 when a signal ended it) and both outputs byte
// for byte. A program still running after `deadline` is ended, with -1.
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::string& input = {},
                                std::chrono::milliseconds deadline = std::chrono::minutes(5)) {
  TempDir io;
  WriteFileAtomic(io / "in", input);
  ChildProcess child(program, args, {.input_file = io / "in", .output_folder = io.path()});
  ProgramResult result;
  if (auto status = child.WaitForExit(deadline)) result.exit_code = *status;
  child.Stop();
  result.out = child.out();
  result.err = child.err();
  return result;
}

}  // namespace lansuo::testing
