// The picture search benchmark without Google Benchmark, so that it also
// runs as a Windows program (under Wine): the same cases as
// bench_find_picture, each timed against the same limit (every byte of the
// capture read once) in the same run. Each figure is the fastest of several
// repetitions of at least 50 ms each, by the clock: on a shared machine the
// slower ones measure the neighbours.
// Prints a table, then one line per case:
//   CASE t=T ratio_to_limit=R
//
//   bench_find_picture_plain [--vector=sse2|avx2|avx512|scalar] [--repetitions N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "find_picture_cases.h"
#include "imagesearch/search_routines.h"
#include "plain_timing.h"

namespace lansuo {
namespace {

using namespace find_bench;
// Seconds per call of `work`, the fastest of `repetitions` runs.
template <typename Work>
double Fastest(int repetitions, Work work) {
  return bench::Measure(repetitions, std::chrono::milliseconds(50), work).fastest;
}

}  // namespace
}  // namespace lansuo

int main(int argc, char** argv) {
  using namespace lansuo;
  int repetitions = 7;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word.rfind("--vector=", 0) == 0) {
      const std::string name = word.substr(9);
      SetSearchVector(name == "sse2"     ? SearchVector::kSse2
                      : name == "avx2"   ? SearchVector::kAvx2
                      : name == "avx512" ? SearchVector::kAvx512
                      : name == "scalar" ? SearchVector::kScalar
                                         : SearchVector::kAuto);
    } else if (word == "--repetitions" && i + 1 < argc) {
      repetitions = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--vector=sse2|avx2|avx512|scalar] [--repetitions N]\n", argv[0]);
      return 2;
    }
  }
  const char* vector_names[] = {"auto", "scalar", "SSE2", "AVX2", "AVX-512BW"};
  std::printf("search instructions: %s; fastest of %d repetitions, ms per call\n",
              vector_names[static_cast<int>(ActiveSearchVector())], repetitions);

  std::map<std::string, double> limits;
  for (const Case& c : Cases()) {
    const std::string screen = c.name.substr(0, c.name.find('/'));
    if (limits.count(screen)) continue;
    const PixelImage& s = c.screen_image;
    limits[screen] = Fastest(repetitions, [&] {
      return ReadAll(s.Pixels(), static_cast<size_t>(s.PixelsEnd() - s.Pixels()));
    });
    std::printf("  %-32s %10.3f\n", ("limit/" + screen).c_str(), limits[screen] * 1e3);
  }
  const std::pair<int, float> tolerances[] = {{0, 1.0f}, {25, 0.9f}};
  std::string summary;
  bool all_right = true;
  for (const Case& c : Cases()) {
    const std::string screen = c.name.substr(0, c.name.find('/'));
    for (auto [t, accuracy] : tolerances) {
      const std::string name = "ours/" + c.name + "/t=" + std::to_string(t);
      const PictureMatch check =
          FindLoadedPicture(c.picture_image, c.screen_image, "000000-000000", accuracy, 0);
      if (!check.found || check.x != c.x || check.y != c.y) {
        std::printf("  %-32s wrong answer\n", name.c_str());
        all_right = false;
        continue;
      }
      const double seconds = Fastest(repetitions, [&] {
        const PictureMatch m =
            FindLoadedPicture(c.picture_image, c.screen_image, "000000-000000", accuracy, 0);
        return static_cast<uint64_t>(m.x) + static_cast<uint64_t>(m.y);
      });
      std::printf("  %-32s %10.3f\n", name.c_str(), seconds * 1e3);
      char line[160];
      std::snprintf(line, sizeof line, "%s t=%d ratio_to_limit=%.2f\n", c.name.c_str(), t,
                    seconds / limits[screen]);
      summary += line;
    }
  }
  std::fputs(summary.c_str(), stdout);
  return all_right ? 0 : 1;
}
