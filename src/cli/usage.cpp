/*
 * Shared reporting for the command line: the usage text after an optional reason, one-line
 * failures on standard error that return the failure exit code, and whole-file reads up to a size
 * limit that report their own failure.
 */
#include "cli/usage.h"

#include <iostream>

#include "base/files.h"
#include "cli/commands.h"
#include "cli/usage_text.h"

namespace lansuo::cli {

void PrintUsage(std::ostream& out, const std::string& reason) {
  // An empty reason prints the usage text alone, with no "lansuo-cli:" line before it.
  if (!reason.empty()) out << "lansuo-cli: " << reason << "\n";
  out << kUsageText;
}

int Failure(const std::string& message) {
  std::cerr << "lansuo-cli: " << message << "\n";
  return kExitFailure;
}

bool ReadInput(const std::string& path, uint64_t max_bytes, std::string& out) {
  const IoResult read = ReadFileLimited(path, out, max_bytes);
  // The failure is printed here, so callers only return kExitFailure without printing again.
  if (!read) Failure("cannot read " + path + ": " + ReasonText(read.error));
  return static_cast<bool>(read);
}

bool ReadInput(const std::string& path, uint64_t max_bytes, LargeBytes& out) {
  const IoResult read = ReadFileLimited(path, out, max_bytes);
  if (!read) Failure("cannot read " + path + ": " + ReasonText(read.error));
  return static_cast<bool>(read);
}

}  // namespace lansuo::cli
