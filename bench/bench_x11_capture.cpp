// Screen capture of a 1920x1080 display into BMP bytes, against the bare
// shared-memory read of the same area (the reference), on an Xvfb of its
// own. Prints:
//   capture ... ms; bare XShmGetImage ... ms; ratio R
// then the same from interleaved pairs (one of each, in turns, so that a
// neighbour's load falls on both alike):
//   interleaved pairs: capture median ... ms, bare median ... ms, ratio R
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include <map>
#include <random>
#include <string>

#include "platform/x11/x11_platform.h"
#include "support/xvfb.h"

namespace lansuo {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
std::string g_display;

// Fills the screen with noise, so that no part of the path can skip work.
void PaintNoise() {
  Display* d = XOpenDisplay(g_display.c_str());
  int screen = DefaultScreen(d);
  XImage* image = XCreateImage(d, DefaultVisual(d, screen), DefaultDepth(d, screen), ZPixmap, 0,
                               nullptr, kWidth, kHeight, 32, 0);
  image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * kHeight));
  std::mt19937 random(7);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) XPutPixel(image, x, y, random() & 0xFFFFFF);
  }
  GC gc = XCreateGC(d, DefaultRootWindow(d), 0, nullptr);
  XPutImage(d, DefaultRootWindow(d), gc, image, 0, 0, 0, 0, kWidth, kHeight);
  XSync(d, False);
  XFreeGC(d, gc);
  XDestroyImage(image);
  XCloseDisplay(d);
}

void BareShmGetImage(benchmark::State& state) {
  Display* d = XOpenDisplay(g_display.c_str());
  int screen = DefaultScreen(d);
  XShmSegmentInfo info{};
  XImage* image = XShmCreateImage(d, DefaultVisual(d, screen), DefaultDepth(d, screen), ZPixmap,
                                  nullptr, &info, kWidth, kHeight);
  info.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * kHeight,
                      IPC_CREAT | 0600);
  info.shmaddr = image->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
  XShmAttach(d, &info);
  XSync(d, False);
  shmctl(info.shmid, IPC_RMID, nullptr);
  for (auto _ : state) {
    XShmGetImage(d, DefaultRootWindow(d), image, 0, 0, AllPlanes);
    benchmark::DoNotOptimize(image->data[0]);
  }
  XShmDetach(d, &info);
  XSync(d, False);
  shmdt(info.shmaddr);
  image->data = nullptr;
  XDestroyImage(image);
  XCloseDisplay(d);
}
BENCHMARK(BareShmGetImage)->Unit(benchmark::kMillisecond);

void CaptureScreen(benchmark::State& state) {
  std::string error;
  auto screen = OpenX11Screen(g_display, &error);
  if (!screen) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    std::string bmp = screen->CaptureScreen(kWidth, kHeight);
    benchmark::DoNotOptimize(bmp.data());
  }
}
BENCHMARK(CaptureScreen)->Unit(benchmark::kMillisecond);

// `pairs` captures and bare reads one after the other, each timed; the
// order within a pair alternates. Prints the medians and their ratio.
void InterleavedPairs(int pairs) {
  std::string error;
  auto screen = OpenX11Screen(g_display, &error);
  Display* d = XOpenDisplay(g_display.c_str());
  if (!screen || !d) return;
  int number = DefaultScreen(d);
  XShmSegmentInfo info{};
  XImage* image = XShmCreateImage(d, DefaultVisual(d, number), DefaultDepth(d, number), ZPixmap,
                                  nullptr, &info, kWidth, kHeight);
  info.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * kHeight,
                      IPC_CREAT | 0600);
  info.shmaddr = image->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
  XShmAttach(d, &info);
  XSync(d, False);
  shmctl(info.shmid, IPC_RMID, nullptr);
  using Clock = std::chrono::steady_clock;
  auto bare = [&] {
    const Clock::time_point start = Clock::now();
    XShmGetImage(d, DefaultRootWindow(d), image, 0, 0, AllPlanes);
    benchmark::DoNotOptimize(image->data[0]);
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  auto capture = [&] {
    const Clock::time_point start = Clock::now();
    std::string bmp = screen->CaptureScreen(kWidth, kHeight);
    benchmark::DoNotOptimize(bmp.data());
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  std::vector<double> bares, captures;
  for (int i = 0; i < pairs; ++i) {
    if (i % 2 == 0) {
      bares.push_back(bare());
      captures.push_back(capture());
    } else {
      captures.push_back(capture());
      bares.push_back(bare());
    }
  }
  std::sort(bares.begin(), bares.end());
  std::sort(captures.begin(), captures.end());
  const double bare_median = bares[bares.size() / 2], capture_median = captures[captures.size() / 2];
  std::printf("interleaved pairs (%d): capture median %.2f ms, bare XShmGetImage median %.2f ms, "
              "ratio %.2f (target <= 1.5)\n",
              pairs, capture_median * 1e3, bare_median * 1e3, capture_median / bare_median);
  XShmDetach(d, &info);
  XSync(d, False);
  shmdt(info.shmaddr);
  image->data = nullptr;
  XDestroyImage(image);
  XCloseDisplay(d);
}

}  // namespace
}  // namespace lansuo

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  lansuo::testing::Xvfb server(lansuo::testing::Xvfb::Screen(lansuo::kWidth, lansuo::kHeight));
  if (!server.running()) {
    std::fprintf(stderr, "%s\n", server.error().c_str());
    return 1;
  }
  lansuo::g_display = server.display();
  lansuo::PaintNoise();
  lansuo::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& s = reporter.seconds;
  if (s.count("CaptureScreen") && s.count("BareShmGetImage")) {
    std::printf("\ncapture of %dx%d into BMP bytes: %.2f ms; bare XShmGetImage: %.2f ms; "
                "ratio %.2f\n",
                lansuo::kWidth, lansuo::kHeight, s["CaptureScreen"] * 1e3,
                s["BareShmGetImage"] * 1e3, s["CaptureScreen"] / s["BareShmGetImage"]);
  }
  lansuo::InterleavedPairs(300);
  benchmark::Shutdown();
  return 0;
}
