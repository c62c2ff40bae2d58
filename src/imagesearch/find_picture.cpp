#include "imagesearch/find_picture.h"

namespace lansuo {

// Placeholder until the search lands: nothing is found.
PictureMatch FindPicture(std::string_view, std::string_view, std::string_view, float, int32_t,
                         PixelImage& screen_picture, bool) {
  screen_picture.Release();
  return {};
}

}  // namespace lansuo
