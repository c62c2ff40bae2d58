#pragma once

#include <cstdio>

#include "exec/picture_search.h"
#include "platform/clock.h"

namespace lansuo {

// The search of a dry run that explains each find as it goes: after every
// search it writes one line, the clock's time, "find:" and ExplanationLine,
// e.g. "1520 find: nearest 412 300: 87.5% of 640 pixels within tolerance,
// largest difference 34". The search itself is `inner`'s, unchanged.
class ExplainingSearch final : public PictureSearch {
 public:
  ExplainingSearch(PictureSearch& inner, Clock& clock, std::FILE* out)
      : inner_(inner), clock_(clock), out_(out) {}

  ScreenSize PictureSize(std::string_view picture) override { return inner_.PictureSize(picture); }
  PictureMatch Find(std::string_view picture, std::string_view screen,
                    std::string_view colour_deviation, float accuracy, int32_t option,
                    PixelImage& screen_picture, bool release_after_find,
                    std::stop_token stop) override;

 private:
  PictureSearch& inner_;
  Clock& clock_;
  std::FILE* out_;
};

}  // namespace lansuo
