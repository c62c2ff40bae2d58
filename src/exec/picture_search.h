#pragma once

#include <cstdint>
#include <stop_token>
#include <string_view>

#include "imagesearch/find_picture.h"
#include "imagesearch/pixel_image.h"
#include "platform/input_sink.h"

namespace lansuo {

// The colour deviation every caller of the search gives: exact colours, so
// that only the accuracy widens a match.
inline constexpr std::string_view kExactColours = "000000-000000";

// What a find-picture line needs from the image search: the size of the
// stored picture and the search itself. Tests put a scripted search here.
class PictureSearch {
 public:
  virtual ~PictureSearch() = default;

  // The picture's width and height; 0, 0 when the bytes do not decode.
  virtual ScreenSize PictureSize(std::string_view picture) = 0;

  // FindPicture; a stop requested through `stop` ends the search at once,
  // not found.
  virtual PictureMatch Find(std::string_view picture, std::string_view screen,
                            std::string_view colour_deviation, float accuracy, int32_t option,
                            PixelImage& screen_picture, bool release_after_find,
                            std::stop_token stop) = 0;
};

// The image search itself: PixelImage decoding and FindPicture.
PictureSearch& ImagePictureSearch();

}  // namespace lansuo
