#pragma once

#include <deque>
#include <string>
#include <vector>

#include "exec/picture_search.h"

namespace lansuo::testing {

// A picture search that finds what the test says: the queued results in
// order, then `otherwise`. Pictures have the size set here whenever their
// bytes are not empty. Every search is kept.
class FakePictureSearch : public PictureSearch {
 public:
  struct Call {
    std::string picture;
    std::string screen;
    std::string colour_deviation;
    float accuracy;
    int32_t option;
    bool stop_possible;  // the search was handed a stop it can watch
  };

  ScreenSize PictureSize(std::string_view picture) override {
    return picture.empty() ? ScreenSize{} : picture_size;
  }

  PictureMatch Find(std::string_view picture, std::string_view screen,
                    std::string_view colour_deviation, float accuracy, int32_t option,
                    PixelImage&, bool, std::stop_token stop) override {
    calls.push_back({std::string(picture), std::string(screen), std::string(colour_deviation),
                     accuracy, option, stop.stop_possible()});
    if (results.empty()) return otherwise;
    PictureMatch match = results.front();
    results.pop_front();
    return match;
  }

  ScreenSize picture_size{11, 7};
  std::deque<PictureMatch> results;
  PictureMatch otherwise;  // not found
  std::vector<Call> calls;
};

}  // namespace lansuo::testing
