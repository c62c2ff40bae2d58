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
#include <string>
#include <vector>

#if defined(LANSUO_HAVE_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include "find_picture_cases.h"
#include "imagesearch/search_routines.h"

namespace lansuo {
namespace {

using namespace find_bench;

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
