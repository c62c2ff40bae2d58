// FindPicture's search on 1920x1080 captures (noise, a desktop, and the
// flat screen that is the search's worst case) against two references
// measured in the same run: one pass over the capture's memory (the least a
// search can cost) and OpenCV's matchTemplate (TM_SQDIFF) + minMaxLoc.
// After the table, one line per case:
//   CASE t=T ratio_to_limit=R speedup_vs_opencv=S
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#if defined(LANSUO_HAVE_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include "imagesearch/find_picture.h"
#include "imagesearch/search_routines.h"
#include "imagesearch/test_pictures.h"

namespace lansuo {
namespace {

using testing::Pixels;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

struct Case {
  std::string name;  // screen/picture
  Pixels screen;
  Pixels picture;
  int32_t x = 0;  // where it must be found
  int32_t y = 0;
  PixelImage screen_image;
  PixelImage picture_image;
};

PixelImage Image(const Pixels& p) {
  return testing::LoadedImage(p);
}

// The pictures of one screen: three sizes at the last scan position, one whose
// top half is blank, and one in a one-colour frame (matched through the point
// list).
std::vector<Case> CasesOf(const std::string& screen_name, const Pixels& screen) {
  std::vector<Case> cases;
  auto add = [&](const std::string& name, const Pixels& s, int32_t w, int32_t h) {
    Case c;
    c.name = screen_name + "/" + name;
    c.screen = s;
    c.x = kWidth - w;
    c.y = kHeight - h;
    c.picture = s.Cut(c.x, c.y, w, h);
    cases.push_back(std::move(c));
  };
  add("16x16", screen, 16, 16);
  add("64x64", screen, 64, 64);
  add("200x150", screen, 200, 150);

  Pixels margin = screen;  // the picture's top 24 rows: window white
  for (int32_t y = kHeight - 48; y < kHeight - 24; ++y) {
    for (int32_t x = kWidth - 64; x < kWidth; ++x) margin.Set(x, y, 255, 255, 255);
  }
  add("margin64x48", margin, 64, 48);

  Pixels framed = screen;  // a 4-pixel frame of one colour round the subject
  for (int32_t y = kHeight - 40; y < kHeight; ++y) {
    for (int32_t x = kWidth - 48; x < kWidth; ++x) {
      if (x < kWidth - 44 || x >= kWidth - 4 || y < kHeight - 36 || y >= kHeight - 4) {
        framed.Set(x, y, 48, 40, 32);
      }
    }
  }
  add("frame48x40", framed, 48, 40);
  return cases;
}

// The unluckiest screens we know. One flat colour, with a picture of the same
// colour but for one pixel at its last corner, at the last place. Every
// position of the screen looks like the picture until that pixel: a search
// that compares the whole picture wherever its probes pass does so two
// million times. Once plain, once inside a one-colour frame (the point list).
std::vector<Case> FlatCases() {
  std::vector<Case> cases;
  const uint8_t flat[3] = {200, 200, 200};
  auto add = [&](const std::string& name, Pixels picture) {
    Case c;
    c.name = "flat/" + name;
    c.screen = Pixels(kWidth, kHeight, flat[0], flat[1], flat[2]);
    c.x = kWidth - picture.width;
    c.y = kHeight - picture.height;
    c.screen.Paste(picture, c.x, c.y);
    c.picture = std::move(picture);
    cases.push_back(std::move(c));
  };
  Pixels plain(200, 150, flat[0], flat[1], flat[2]);
  plain.Set(199, 149, 0, 0, 0);
  add("200x150", plain);
  Pixels framed(200, 150, 48, 40, 32);
  framed.Paste(Pixels(198, 148, flat[0], flat[1], flat[2]), 1, 1);
  framed.Set(198, 148, 0, 0, 0);
  add("frame200x150", framed);

  // Two-colour stripes with a flaw in one pixel of a hundred, and the clean
  // stripes as the picture: half the positions pass every probe and fail at
  // a flaw somewhere inside, a different point at each.
  Case stripes;
  stripes.name = "stripes/200x150";
  stripes.screen = Pixels(kWidth, kHeight);
  std::mt19937 random(3);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const bool odd = ((x + (random() % 100 == 0)) & 1) != 0;
      stripes.screen.Set(x, y, odd ? 250 : 20, 120, odd ? 10 : 240);
    }
  }
  stripes.picture = Pixels(200, 150);
  for (int32_t y = 0; y < 150; ++y) {
    for (int32_t x = 0; x < 200; ++x) stripes.picture.Set(x, y, x & 1 ? 250 : 20, 120, x & 1 ? 10 : 240);
  }
  stripes.x = kWidth - 200;
  stripes.y = kHeight - 150;
  stripes.screen.Paste(stripes.picture, stripes.x, stripes.y);
  cases.push_back(std::move(stripes));
  return cases;
}

std::vector<Case>& Cases() {
  static std::vector<Case> cases = [] {
    std::mt19937 random(1);
    std::vector<Case> all = CasesOf("random", testing::RandomPixels(kWidth, kHeight, random));
    for (Case& c : CasesOf("desktop", testing::DesktopPixels(kWidth, kHeight, 7))) {
      all.push_back(std::move(c));
    }
    for (Case& c : FlatCases()) all.push_back(std::move(c));
    for (Case& c : all) {
      c.screen_image = Image(c.screen);
      c.picture_image = Image(c.picture);
    }
    return all;
  }();
  return cases;
}

// The limit: every byte of the capture read once, as fast as the processor
// reads memory.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) uint64_t ReadAllAvx2(const uint8_t* p, size_t n) {
  __m256i a = _mm256_setzero_si256(), b = a, c = a, d = a;
  size_t i = 0;
  for (; i + 128 <= n; i += 128) {
    a = _mm256_or_si256(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
    b = _mm256_or_si256(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32)));
    c = _mm256_or_si256(c, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 64)));
    d = _mm256_or_si256(d, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 96)));
  }
  a = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
  alignas(32) uint64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), a);
  uint64_t r = lanes[0] | lanes[1] | lanes[2] | lanes[3];
  for (; i < n; ++i) r |= p[i];
  return r;
}
#endif

uint64_t ReadAll(const uint8_t* p, size_t n) {
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("avx2")) return ReadAllAvx2(p, n);
#endif
  uint64_t r = 0;
  for (size_t i = 0; i < n; ++i) r |= p[i];
  return r;
}

void Limit(benchmark::State& state, const Case* c) {
  const PixelImage& s = c->screen_image;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadAll(s.Pixels(), size_t(s.PixelsEnd() - s.Pixels())));
  }
}

void Ours(benchmark::State& state, const Case* c, float accuracy) {
  const PictureMatch check =
      FindLoadedPicture(c->picture_image, c->screen_image, "000000-000000", accuracy, 0);
  if (!check.found || check.x != c->x || check.y != c->y) {
    state.SkipWithError("wrong answer");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        FindLoadedPicture(c->picture_image, c->screen_image, "000000-000000", accuracy, 0));
  }
}

#if defined(LANSUO_HAVE_OPENCV)
void OpenCv(benchmark::State& state, const Case* c) {
  const cv::Mat screen(c->screen.height, c->screen.width, CV_8UC3,
                       const_cast<uint8_t*>(c->screen.bgr.data()));
  const cv::Mat picture(c->picture.height, c->picture.width, CV_8UC3,
                        const_cast<uint8_t*>(c->picture.bgr.data()));
  cv::Mat result;
  cv::Point at;
  for (auto _ : state) {
    cv::matchTemplate(screen, picture, result, cv::TM_SQDIFF);
    double least = 0;
    cv::minMaxLoc(result, &least, nullptr, &at, nullptr);
    benchmark::DoNotOptimize(at);
  }
  if (at.x != c->x || at.y != c->y) state.SkipWithError("OpenCV found another place");
}
#endif

// Our search and the limit are each measured in several repetitions, of
// which the fastest counts: on a shared machine the slower ones measure the
// neighbours.
constexpr int kRepetitions = 7;
double Fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

// Seconds per iteration of every benchmark that ran, by name (the fastest
// repetition where there are several): the time on the clock, and the
// processor time of the measuring thread.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      const bool fastest = run.run_type == Run::RT_Aggregate && run.aggregate_name == "fastest";
      if (!single && !fastest) continue;
      const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
      real[run.run_name.function_name] = run.GetAdjustedRealTime() / unit;
      cpu[run.run_name.function_name] = run.GetAdjustedCPUTime() / unit;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> real;
  std::map<std::string, double> cpu;
};

}  // namespace
}  // namespace lansuo

int main(int argc, char** argv) {
  using namespace lansuo;
  // --vector=sse2|avx2|avx512|scalar measures the search with those
  // instructions (where the processor has them) instead of the widest.
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word.rfind("--vector=", 0) != 0) continue;
    const std::string name = word.substr(9);
    SetSearchVector(name == "sse2"     ? SearchVector::kSse2
                    : name == "avx2"   ? SearchVector::kAvx2
                    : name == "avx512" ? SearchVector::kAvx512
                    : name == "scalar" ? SearchVector::kScalar
                                       : SearchVector::kAuto);
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    --i;
  }
  benchmark::Initialize(&argc, argv);
  const std::pair<int, float> tolerances[] = {{0, 1.0f}, {25, 0.9f}};
  std::map<std::string, const Case*> limits;
  for (const Case& c : Cases()) {
    const std::string screen = c.name.substr(0, c.name.find('/'));
    if (!limits.count(screen)) {
      limits[screen] = &c;
      benchmark::RegisterBenchmark(("limit/" + screen).c_str(), Limit, &c)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Repetitions(kRepetitions)
          ->ComputeStatistics("fastest", Fastest)
          ->DisplayAggregatesOnly(true);
    }
  }
  for (const Case& c : Cases()) {
    for (auto [t, accuracy] : tolerances) {
      benchmark::RegisterBenchmark(("ours/" + c.name + "/t=" + std::to_string(t)).c_str(), Ours,
                                   &c, accuracy)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Repetitions(kRepetitions)
          ->ComputeStatistics("fastest", Fastest)
          ->DisplayAggregatesOnly(true);
    }
#if defined(LANSUO_HAVE_OPENCV)
    benchmark::RegisterBenchmark(("opencv/" + c.name).c_str(), OpenCv, &c)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(1.0);
#endif
  }
  const char* vector_names[] = {"auto", "scalar", "SSE2", "AVX2", "AVX-512BW"};
  std::printf("search instructions: %s\n", vector_names[static_cast<int>(ActiveSearchVector())]);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

#if !defined(LANSUO_HAVE_OPENCV)
  std::printf("OpenCV is not installed: no speedup against it is measured\n");
#endif
  // The ratio to the limit compares processor times (both run on one thread,
  // and a busy machine stretches the clock, not the work); the speedup
  // compares clock times, since OpenCV may use several threads.
  for (const Case& c : Cases()) {
    const std::string screen = c.name.substr(0, c.name.find('/'));
    for (auto [t, accuracy] : tolerances) {
      const std::string ours = "ours/" + c.name + "/t=" + std::to_string(t);
      const std::string limit = "limit/" + screen;
      const std::string reference = "opencv/" + c.name;
      if (!collector.cpu.count(ours) || !collector.cpu.count(limit)) continue;
      char speedup[32] = "n/a";
      if (collector.real.count(reference)) {
        std::snprintf(speedup, sizeof speedup, "%.0f",
                      collector.real[reference] / collector.real[ours]);
      }
      std::printf("%s t=%d ratio_to_limit=%.2f speedup_vs_opencv=%s\n", c.name.c_str(), t,
                  collector.cpu[ours] / collector.cpu[limit], speedup);
    }
  }
  return 0;
}
