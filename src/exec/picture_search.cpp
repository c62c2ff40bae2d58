/*
 * Adapts the image search to the PictureSearch interface: PictureSize decodes the bytes into a
 * PixelImage only to read its size, and Find passes its arguments straight to FindPicture.
 * ImagePictureSearch returns one function-local static instance, built on first call and shared by
 * every caller.
 */
#include "exec/picture_search.h"

namespace lansuo {
namespace {

class ImageSearch final : public PictureSearch {
 public:
  ScreenSize PictureSize(std::string_view picture) override {
    PixelImage image;
    if (!image.LoadFromBytes(picture)) return {};
    return {image.Width(), image.Height()};
  }

  PictureMatch Find(std::string_view picture, std::string_view screen,
                    std::string_view colour_deviation, float accuracy, int32_t option,
                    PixelImage& screen_picture, bool release_after_find,
                    std::stop_token stop) override {
    return FindPicture(picture, screen, colour_deviation, accuracy, option, screen_picture,
                       release_after_find, stop);
  }
};

}  // namespace

PictureSearch& ImagePictureSearch() {
  static ImageSearch search;
  return search;
}

}  // namespace lansuo
