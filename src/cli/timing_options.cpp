/*
 * Reads the three timing options from the parsed arguments into `timing`, checking each against
 * its range and returning the first complaint as text, which the caller turns into a usage error.
 */
#include "cli/timing_options.h"

namespace lansuo::cli {

std::string ReadTimingOptions(const Args& args, RunTiming& timing) {
  // Checks go in the order speed, jitter-wait, jitter-pixels, and each writes its field as soon as
  // it passes, so a later bad option returns with the earlier fields already changed.
  if (auto text = args.Value("--speed")) {
    const auto speed = ParseSpeed(*text);
    if (!speed) return "--speed needs a factor from 0.1 to 10 (e.g. 0.5, 2) or \"instant\"";
    timing.speed = *speed;
  }
  if (auto text = args.Value("--jitter-wait")) {
    const auto percent = ParseWholeInRange(*text, 0, kMaxJitterWaitPercent);
    if (!percent) return "--jitter-wait needs a whole percentage from 0 to 100";
    timing.jitter_wait_percent = *percent;
  }
  if (auto text = args.Value("--jitter-pixels")) {
    const auto pixels = ParseWholeInRange(*text, 0, kMaxJitterPixels);
    if (!pixels) return "--jitter-pixels needs a whole number of pixels from 0 to 100";
    timing.jitter_pixels = *pixels;
  }
  return {};
}

}  // namespace lansuo::cli
