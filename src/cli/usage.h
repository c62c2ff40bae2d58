#pragma once

#include <ostream>
#include <string>

namespace lansuo::cli {

// The usage text, after a one-line reason when there is one.
void PrintUsage(std::ostream& out, const std::string& reason = {});

}  // namespace lansuo::cli
