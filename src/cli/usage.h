#pragma once

#include <ostream>
#include <string>

namespace lansuo::cli {

// The usage text, after a one-line reason when there is one.
void PrintUsage(std::ostream& out, const std::string& reason = {});

// A failure: "lansuo-cli: " + the message on standard error; returns the
// failure exit code.
int Failure(const std::string& message);

}  // namespace lansuo::cli
