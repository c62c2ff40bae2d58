#pragma once

// The search at any scale: the picture looked for at every size from 50 % to
// 200 % of its own (kFindAnyScale), the screen as it is.
//
// Sizes. The candidates are every whole length of the picture's longer side
// from ScaledLength(L, 0.5) to ScaledLength(L, 2) (L that side's length);
// the scale of a length n is n / L, and the picture's width and height at
// that scale are ScaledLength(width, scale) and ScaledLength(height, scale).
//
// When a scaled match counts. Resampling (nearest, bilinear, Lanczos or any
// other filter) puts into each pixel of the scaled picture a value that lies
// between the smallest and the largest of the picture's pixels near that
// pixel's place in the picture (Lanczos overshoots a little past them). So
// each pixel of the scaled picture gets a range per channel: the smallest and
// the largest value of the picture's pixels within 0.5 * max(1, 1/scale) +
// 0.5 / scale of its centre (the half of the filter's reach that carries its
// weight, and half a screen pixel for where the match really starts),
// widened by the user's tolerance (TolerancesFor) plus kResamplingAllowance.
// A place counts when at least kMinWithinShare of the compared pixels of the
// scaled picture lie within their ranges, and as large a share of those that
// tell places apart (kMaxTellingShare; at least kMinTellingPixels of them,
// so that a picture whose shrunk pixels take almost any colour is not found
// everywhere on a busy screen). The compared pixels are those whose
// neighbourhood lies wholly inside the picture (the outer ring of a resized
// screen mixes in what surrounds the picture) and, for a picture with a
// background colour (BackgroundColour), holds some of its subject: the
// subject and its outline count, the background further out does not (at
// another size only the outline tells the size). A size with fewer than
// kMinComparedPixels compared pixels is not tried.
//
// Which match. The picture at its own size by the exact rule of
// FindLoadedPicture comes first (scale 1). Otherwise the scale nearest 100 %
// wins, then the place first in scan order (rows from the top, left to
// right). One occurrence passes the rule at a few neighbouring sizes and
// places (matches one of which holds the other's centre); of those, the one
// whose resampled picture lies closest to the screen on an even spread of
// about a thousand of its compared pixels (each one outside its range adding
// the largest distance there is) stands for it.
//
// How. The screen is averaged into cells of F x F pixels (F from 1 to 8,
// by the picture's size). For each band of about F sizes, up to a dozen
// cells around the one that would hold the picture's centre are tested
// against the range of the picture's mean colour under them (over the band's
// sizes and the places of the centre within its cell, exact from the
// picture's summed pixels), preferring cells of the subject alone and those
// whose colour is rarest on this screen; they reject the places many at a
// time. The places that pass are checked at full size on 96 samples (a grid
// and the picture's sharpest edges, most places told wrong by the first few);
// on cells of 4 pixels or more only every other size and place (a pixel or a
// size off still passes). The 256 closest on the samples are grouped by
// occurrence; in each group they are ranked on the spread of pixels above,
// the closest few climb from there to the closest place a pixel and a size
// away, and the closest of all are compared in full, by the rule, until one
// passes. The ranges of every pixel of a size are built in two passes (along
// the picture's rows, then down its columns) once that size is compared in
// full.
//
// Worst case. A screen where every place looks like the picture (one flat
// colour, or noise whose cells all average to the same grey) costs at most:
// the cells (one pass over the capture); the cell tests (screen cells x size
// bands x probes); kMaxCoarsePlaces cells, each sampled at about F x F places
// and F sizes; 64 groups, each ranking at most 256 places and climbing at
// most 4 x 16 steps of 26 neighbours on the spread of pixels; 4 comparisons
// in full a group, kMaxFullChecks in all. Past those caps the places left are
// not looked at, and such a picture may then be missed, never found where it
// is not. A stop requested through `stop` is looked at between rows of cells,
// between places and between the rows of a size's ranges, and ends the
// search within milliseconds, not found.

#include <cstdint>
#include <stop_token>

#include "imagesearch/find_picture.h"
#include "imagesearch/pixel_image.h"

namespace lansuo {

inline constexpr double kMinFindScale = 0.5;
inline constexpr double kMaxFindScale = 2.0;

// Added to the tolerance of each channel for a scaled match. Measured on
// the 60 cases of tests/imagesearch/scaled (4 pictures on a desktop resized
// by nearest, triangle and Lanczos filters to 75, 125, 137, 150 and 200 %),
// at accuracy 100: with 0 the right place is found in 40 of them, with 8 in
// 53, with 16 in all; 24 leaves room for filters and content not measured.
inline constexpr int32_t kResamplingAllowance = 24;
// The share of the compared pixels that must lie within their ranges.
inline constexpr double kMinWithinShare = 0.9;
inline constexpr int64_t kMinComparedPixels = 16;
// A compared pixel tells places apart when its range holds at most a quarter
// of all colours (a pixel where the picture changes a lot within a screen
// pixel's reach, noise or fine print shrunk, takes almost any colour). A
// scaled match also needs kMinWithinShare of its telling pixels within their
// ranges, and at least kMinTellingPixels of them: by chance alone, on a
// screen of random colours, 29 of 32 pixels that each pass with a chance of
// a quarter come out once in about 10^14 tries.
inline constexpr double kMaxTellingShare = 0.25;
inline constexpr int64_t kMinTellingPixels = 32;

inline constexpr int64_t kMaxCoarsePlaces = 8192;
inline constexpr int32_t kMaxFullChecks = 256;

// `length` at `scale`: rounded to the nearest whole number, at least 1 (0 for
// a length or scale that is not positive). The size of a scaled match, e.g.
// to click its centre: x + ScaledLength(width, scale) / 2.
int32_t ScaledLength(int32_t length, double scale);

// What the search saw nearest to a match: the best place it compared in full.
struct ScaledNearest {
  bool any = false;  // whether any place came that far
  int32_t x = -1;
  int32_t y = -1;
  double scale = 1.0;
  int64_t compared = 0;  // compared pixels at that scale
  int64_t within = 0;    // of those, within their ranges there
};

// The search by the range rule above at every size, scale 1 among them
// (FindLoadedPicture with kFindAnyScale runs the exact search first and this
// one only when that finds nothing). `nearest`, when given, receives the
// best place compared in full (the match itself when found). `whole`: the
// picture has no background colour, whatever its corners (kFindWholePicture).
PictureMatch FindAnyScale(const PixelImage& picture, const PixelImage& screen,
                          Tolerances tolerances, std::stop_token stop = {},
                          ScaledNearest* nearest = nullptr, bool whole = false);

}  // namespace lansuo
