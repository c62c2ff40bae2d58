#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "imagesearch/find_picture.h"
#include "imagesearch/pixel_image.h"

namespace lansuo {

// Why a picture was or was not found, worked out after the search and only
// when asked: a second pass of its own, so the search itself never pays for
// it.
//
// The pixels looked at are those the search compares (all of the picture's,
// or those not of its background colour when its four corners share one,
// see BackgroundColour); a pixel is within the tolerance where each channel
// differs from the screen pixel under it by no more than that channel's
// tolerance, as in the search.
struct FindExplanation {
  enum class Outcome {
    kPlace,            // x, y and the figures below are meaningful
    kNoPicture,        // the picture does not decode
    kNoScreen,         // the screen capture does not decode
    kPictureTooLarge,  // no place puts the whole picture on the screen
    kStopped,          // stopped, or more work than allowed
  };
  Outcome outcome = Outcome::kNoPicture;
  // The place is the search's match (x, y its top-left corner); otherwise it
  // is the nearest: of all the places that put the whole picture on the
  // screen, the one where most of the pixels are within the tolerance, the
  // first in the search's scan order (rows from the top, left to right) on a
  // tie.
  bool found = false;
  int32_t x = -1;
  int32_t y = -1;
  int64_t significant = 0;        // the pixels compared
  int64_t within = 0;             // of those, the ones within the tolerance there
  int32_t largest_difference = 0; // the largest channel difference there
  int32_t picture_width = 0;      // the sizes, for the reason of a refusal
  int32_t picture_height = 0;
  int32_t screen_width = 0;
  int32_t screen_height = 0;
  // The nearest place was looked for over the comparison budget: it is the
  // best of sampled places and pixels, not certainly the nearest. The
  // figures are those of that place, in full.
  bool approximate = false;
};

// The comparisons the nearest place may take before it is looked for
// approximately: about a second at 1920x1080 or 4K, where the exact search
// can take minutes (a large picture with no close place).
inline constexpr uint64_t kExplainBudget = uint64_t{1} << 30;

struct ExplainLimits {
  // Pixel comparisons allowed before giving up (kStopped); 0: no limit.
  uint64_t max_compares = 0;
  std::stop_token stop = {};
  // Pixel comparisons the exact nearest place may take; beyond them the
  // nearest place is approximate, found with about as many comparisons
  // again. 0: no budget, always exact.
  uint64_t budget = kExplainBudget;
};

// The explanation of `match`, the result of FindLoadedPicture on these
// pictures with these tolerances: the figures of the place found, or the
// nearest place. At most (screen places) x (picture pixels) comparisons,
// usually far fewer: a group of places that can no longer beat the best so
// far is left as soon as that is certain. Past `limits.budget` comparisons
// the search starts again on sampled rows of places and sampled pixels, and
// the place it gives is marked approximate.
FindExplanation ExplainLoadedFind(const PixelImage& picture, const PixelImage& screen,
                                  Tolerances tolerances, const PictureMatch& match,
                                  const ExplainLimits& limits = {});

// The same from the bytes FindPicture was given.
FindExplanation ExplainFind(std::string_view picture, std::string_view screen,
                            std::string_view colour_deviation, float accuracy,
                            const PictureMatch& match, const ExplainLimits& limits = {});

// The `count` nearest places, told apart: the first is `first`'s (the match,
// or the nearest place, of ExplainLoadedFind with the same pictures and
// tolerances), each next one the nearest place (the first in scan order on
// a tie) that overlaps none listed before it by more than half the
// picture's area. Fewer when no place is left or when stopped. Each further
// place may take `limits.budget` / 4 comparisons before it is looked for
// approximately (and marked so), so that the list costs about what `first`
// did again.
std::vector<FindExplanation> NearestPlaces(const PixelImage& picture, const PixelImage& screen,
                                           Tolerances tolerances, const FindExplanation& first,
                                           size_t count, const ExplainLimits& limits = {});

// `within` of `significant` as a percentage, rounded down to a tenth and
// without a needless ".0": "87.5", "100", "0".
std::string SharePercent(int64_t within, int64_t significant);

// One line, e.g. "nearest 412 300: 87.5% of 640 pixels within tolerance,
// largest difference 34", "match 10 20: 100% of ..." for a find,
// "nearest 412 300 (approximate): ..." past the budget, or "nearest: none,
// the picture does not decode".
std::string ExplanationLine(const FindExplanation& explanation);

// A line for one of NearestPlaces, e.g. "near 412 300: 87.5%, largest
// difference 34" ("near 412 300 (approximate): ..." past the budget).
std::string NearPlaceLine(const FindExplanation& explanation);

}  // namespace lansuo
