/*
 * Wraps another picture search so that each find of a dry run is followed by one explanation line
 * on the given stream, stamped with the clock's time; the match returned is always the inner
 * search's.
 */
#include "dryrun/explaining_search.h"

#include <string>

#include "imagesearch/find_explanation.h"

namespace lansuo {

PictureMatch ExplainingSearch::Find(std::string_view picture, std::string_view screen,
                                    std::string_view colour_deviation, float accuracy,
                                    int32_t option, PixelImage& screen_picture,
                                    bool release_after_find, std::stop_token stop) {
  const PictureMatch match = inner_.Find(picture, screen, colour_deviation, accuracy, option,
                                         screen_picture, release_after_find, stop);
  // A stopped search returns without calling ExplainFind or writing a line, so a stopped run adds
  // no explanation output.
  if (stop.stop_requested()) return match;
  const FindExplanation explanation =
      ExplainFind(picture, screen, colour_deviation, accuracy, match, {.stop = stop});
  const std::string line =
      std::to_string(clock_.UptimeMs()) + " find: " + ExplanationLine(explanation) + "\n";
  std::fwrite(line.data(), 1, line.size(), out_);
  // Flushed for each line so the explanation appears as soon as its find ends, not when the
  // stream's buffer fills.
  std::fflush(out_);
  return match;
}

}  // namespace lansuo
