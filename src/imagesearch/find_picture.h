#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "imagesearch/pixel_image.h"

namespace lansuo {

struct PictureMatch {
  bool found = false;
  int32_t x = -1;  // the picture's top-left corner on the screen, when found
  int32_t y = -1;
  // The picture's size at the match as a factor of its own: 1 unless the
  // find looked at any scale (kFindAnyScale).
  double scale = 1.0;
};

// The bits of a find's option; 0 looks for the picture at its own size only.
// kFindAnyScale: at every scale from 50 % to 200 % of its size.
inline constexpr int32_t kFindAnyScale = 1;
// kFindWholePicture: every pixel of the picture counts, also when its four
// corners agree (otherwise that colour is its background, left out). For a
// patch of the screen looked for again, such as an anchor inside a flat
// button: its colour is what tells it from a button of another colour with
// the same label.
inline constexpr int32_t kFindWholePicture = 2;

// Looks for `picture` (any supported picture bytes) in `screen` (the bytes of a
// screen capture). The capture is loaded into `screen_picture`, the caller's
// holder, which keeps it until the next load, or is emptied after a find when
// `release_after_find` is set. A stop requested through `stop` ends the
// search within milliseconds, not found.
PictureMatch FindPicture(std::string_view picture, std::string_view screen,
                         std::string_view colour_deviation, float accuracy, int32_t option,
                         PixelImage& screen_picture, bool release_after_find,
                         std::stop_token stop = {});

// The search itself, on pictures already loaded: tolerances, background
// colour, then the plain or the point-list search routine; with
// kFindAnyScale and nothing found at the picture's own size, the search at
// any scale (any_scale_search.h).
PictureMatch FindLoadedPicture(const PixelImage& picture, const PixelImage& screen,
                               std::string_view colour_deviation, float accuracy, int32_t option,
                               std::stop_token stop = {});

// The largest difference allowed in each channel.
struct Tolerances {
  int32_t blue = 0;
  int32_t green = 0;
  int32_t red = 0;
};

// t = floor((1 - accuracy) * 255), with 0.95 taken for an accuracy at most
// 1e-7, more than 1 + 1e-7, or not a number; plus the deviation's leading
// "RRGGBB" per channel (an empty text counts as "050505"; a text shorter than
// 6 characters, or whose first 6 are not all hexadecimal digits, adds nothing).
Tolerances TolerancesFor(float accuracy, std::string_view colour_deviation);

struct Colour {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
  bool operator==(const Colour&) const = default;
};

// The colour of the four corners when they agree and the picture is not of
// one colour throughout; none otherwise.
std::optional<Colour> BackgroundColour(const PixelImage& picture);

// The points of a picture that differ from its background colour, as the
// point-list search routine takes them.
struct PointList {
  int32_t anchor_x = 0;  // the first point, rows from the top, left to right
  int32_t anchor_y = 0;
  // Upper blue, green, red, then lower blue, green, red, of the anchor.
  int32_t anchor_bounds[6] = {0, 0, 0, 0, 0, 0};
  int32_t count = 0;            // further points
  std::vector<uint8_t> upper;   // 3 bytes a point: blue, green, red
  std::vector<uint8_t> lower;
  std::vector<int32_t> dx;      // column minus anchor_x
  std::vector<int32_t> dy;      // row minus anchor_y
};

// Empty (count 0, anchor at 0, 0, bounds 0) when no pixel differs.
PointList BuildPointList(const PixelImage& picture, Colour background, Tolerances tolerances);
// The same into `list`, whatever it held, reusing the room its buffers have.
void BuildPointList(const PixelImage& picture, Colour background, Tolerances tolerances,
                    PointList& list);

}  // namespace lansuo
