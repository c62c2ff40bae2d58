#pragma once

#include <cstdint>
#include <string_view>

#include "imagesearch/pixel_image.h"

namespace lansuo {

struct PictureMatch {
  bool found = false;
  int32_t x = -1;  // the picture's top-left corner on the screen, when found
  int32_t y = -1;
};

// Looks for `picture` (any supported picture bytes) in `screen` (the bytes of a
// screen capture). The capture is loaded into `screen_picture`, the caller's
// holder, which keeps it until the next load, or is emptied after a find when
// `release_after_find` is set.
PictureMatch FindPicture(std::string_view picture, std::string_view screen,
                         std::string_view colour_deviation, float accuracy, int32_t option,
                         PixelImage& screen_picture, bool release_after_find);

}  // namespace lansuo
