#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "base/large_buffer.h"

namespace lansuo::cli {

// The usage text, after a one-line reason when there is one.
void PrintUsage(std::ostream& out, const std::string& reason = {});

// A failure: "lansuo-cli: " + the message on standard error; returns the
// failure exit code.
int Failure(const std::string& message);

// Reads a whole input file of at most `max_bytes` into `out`; when it cannot,
// says which file and why (as Failure does) and returns false.
bool ReadInput(const std::string& path, uint64_t max_bytes, std::string& out);
bool ReadInput(const std::string& path, uint64_t max_bytes, LargeBytes& out);

}  // namespace lansuo::cli
