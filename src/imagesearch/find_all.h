#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "imagesearch/find_picture.h"
#include "imagesearch/pixel_image.h"

namespace lansuo {

// Every place where the picture matches, not only the first.

// The most matches a listing names; past them it only says there are more.
inline constexpr size_t kMaxListedMatches = 100;

struct AllMatches {
  // The places in the search's scan order (rows from the top, left to
  // right); the first is FindLoadedPicture's match.
  std::vector<PictureMatch> matches;
  bool more = false;  // there are matches past the `limit` listed
};

// The places where the picture matches at its own size with these
// tolerances, as the search compares them (background colour left out, see
// BackgroundColour), at most `limit` of them. The search routines do the
// work, taking up again after each match: one pass over the screen, plus a
// strip of rows per match for the rest of its row, never a pass per match.
// A stop ends the listing with what was found so far.
AllMatches FindAllLoaded(const PixelImage& picture, const PixelImage& screen,
                         Tolerances tolerances, size_t limit, std::stop_token stop = {});

// The band of accuracies (percentages to a tenth, as typed in the editor's
// accuracy box) at which `match`, found with this colour deviation, is the
// only place that matches: from `lowest` (more would match below it) to
// `highest` (above it not even `match` does). None when some other place
// matches at every accuracy at which `match` does, or when stopped. A few
// whole searches (a binary search over the tolerance).
struct SoleMatchBand {
  double lowest = 0;
  double highest = 0;
};
std::optional<SoleMatchBand> SoleMatchAccuracies(const PixelImage& picture,
                                                 const PixelImage& screen,
                                                 std::string_view colour_deviation,
                                                 const PictureMatch& match,
                                                 std::stop_token stop = {});

}  // namespace lansuo
