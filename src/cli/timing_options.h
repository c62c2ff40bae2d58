#pragma once

#include <string>

#include "cli/args.h"
#include "exec/run_timing.h"

namespace lansuo::cli {

// --speed F|instant, --jitter-wait P and --jitter-pixels N into `timing`
// (options not given leave it as it is). An empty string when every one
// given was right, else what is wrong with the first that was not.
std::string ReadTimingOptions(const Args& args, RunTiming& timing);

}  // namespace lansuo::cli
