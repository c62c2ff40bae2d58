// The editor's "测试" from the capture's bytes to the screenshot ready to
// show, at 1920x1080: decoding, the search, every other match and their
// shares (or the nearest place), scaling down, framing and encoding. The
// capture itself is bench_x11_capture's. The reference, timed in the same
// run, is decoding the capture alone.
// Prints one line per case:
//   CASE test=MS ms ratio_to_decode=R framed=N
//
//   bench_find_test [--repetitions N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "editor/find_image_panel.h"
#include "exec/picture_search.h"
#include "imagesearch/pixel_image.h"
#include "imagesearch/test_pictures.h"
#include "plain_timing.h"

int main(int argc, char** argv) {
  using namespace lansuo;
  int repetitions = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--repetitions") == 0 && i + 1 < argc) repetitions = std::atoi(argv[++i]);
  }
  std::mt19937 random(1);
  const testing::Pixels picture = testing::RandomPixels(120, 80, random);
  testing::Pixels found_screen = testing::DesktopPixels(1920, 1080, 5);
  for (int i = 0; i < 3; ++i) found_screen.Paste(picture, 300 + 500 * i, 200 + 250 * i);
  // Not found: a copy 3 % off in a corner of its pixels.
  testing::Pixels nearby = picture;
  for (int i = 0; i < 300; ++i) nearby.bgr[3 * i] = static_cast<uint8_t>(nearby.bgr[3 * i] ^ 0x80);
  testing::Pixels missed_screen = testing::DesktopPixels(1920, 1080, 5);
  missed_screen.Paste(nearby, 1200, 700);
  const std::string picture_bytes = testing::Bmp24(picture);
  struct Case {
    const char* name;
    std::string capture;
  };
  const Case cases[] = {{"found/3-matches", testing::Bmp24(found_screen)},
                        {"not-found/nearest", testing::Bmp24(missed_screen)}};
  const double decode = bench::Measure(repetitions, std::chrono::milliseconds(100), [&] {
                          PixelImage image;
                          image.LoadFromBytes(cases[0].capture);
                          return image.Width();
                        }).fastest;
  std::printf("reference decode-1920x1080 %.2f ms\n", decode * 1e3);
  for (const Case& c : cases) {
    size_t framed = 0;
    const double test = bench::Measure(repetitions, std::chrono::milliseconds(100), [&] {
                          const editor::FindTestResult r = editor::RunFindTest(
                              picture_bytes, c.capture, 0.9f, 0, ImagePictureSearch());
                          framed = r.places;
                          return r.screenshot.size();
                        }).fastest;
    std::printf("%s test=%.1f ms ratio_to_decode=%.1f framed=%zu\n", c.name, test * 1e3,
                test / decode, framed);
  }
  return 0;
}
