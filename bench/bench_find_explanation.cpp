// find --explain's worst case: a flat 960x540 picture with one pixel of
// another colour at its last corner, missing from a flat screen of its
// colour, so that every place is as near as the next and none can be left
// early: the exact nearest place takes (places) x (pixels) comparisons (34 s
// at 1920x1080, minutes at 4K). The explanation is bounded by its budget
// (kExplainBudget comparisons, then an approximate search of as many again),
// so its time stays near a constant whatever the sizes. The reference, timed
// in the same run, is the picture search's own worst case at 1920x1080
// (bench_find_picture's flat/200x150).
// Prints one line per case:
//   SCREEN/PICTURE explain=T ratio_to_find_worst=R approximate=0|1
//
//   bench_find_explanation [--repetitions N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "find_picture_cases.h"
#include "imagesearch/find_explanation.h"
#include "imagesearch/find_picture.h"
#include "imagesearch/test_pictures.h"
#include "plain_timing.h"

int main(int argc, char** argv) {
  using namespace lansuo;
  int repetitions = 3;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--repetitions") == 0 && i + 1 < argc) repetitions = std::atoi(argv[++i]);
  }
  struct Size {
    int32_t w, h;
  };
  const Size screens[] = {{1920, 1080}, {3840, 2160}};
  const Size picture_size{960, 540};
  testing::Pixels picture(picture_size.w, picture_size.h, 200, 200, 200);
  picture.Set(picture_size.w - 1, picture_size.h - 1, 0, 0, 0);
  const PixelImage picture_image = testing::LoadedImage(picture);
  const Tolerances tolerances = TolerancesFor(1.0f, "000000-000000");

  const std::vector<find_bench::Case> flat = find_bench::FlatCases();
  const find_bench::Case& worst = flat[0];
  const PixelImage worst_screen = testing::LoadedImage(worst.screen);
  const PixelImage worst_picture = testing::LoadedImage(worst.picture);
  const double find_worst = bench::Measure(repetitions, std::chrono::milliseconds(50), [&] {
                              return FindLoadedPicture(worst_picture, worst_screen, "000000-000000",
                                                       1.0f, 0).x;
                            }).fastest;
  std::printf("reference %s find=%.4fs\n", worst.name.c_str(), find_worst);
  for (const Size& size : screens) {
    const PixelImage screen = testing::LoadedImage(testing::Pixels(size.w, size.h, 200, 200, 200));
    bool approximate = false;
    const double explain =
        bench::Measure(repetitions, std::chrono::milliseconds(0), [&] {
          const FindExplanation e = ExplainLoadedFind(picture_image, screen, tolerances, {});
          approximate = e.approximate;
          return e.within;
        }).fastest;
    std::printf("%dx%d/%dx%d explain=%.3fs ratio_to_find_worst=%.1f approximate=%d\n", size.w,
                size.h, picture_size.w, picture_size.h, explain, explain / find_worst,
                approximate ? 1 : 0);
  }
  return 0;
}
