// The GDI capture of a 1920x1080 screen (Screen::CaptureScreen: a DIB
// section made, BitBlt, the rows copied into a BMP file) against a bare
// BitBlt from the screen into a DIB section made once (the reference), in
// the same run. Each figure is the fastest of several repetitions of at
// least 200 ms each; the median of the repetitions is printed too.
//
//   bench_win32_capture [--repetitions N]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plain_timing.h"
#include "platform/win32/win32_platform.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

using lansuo::bench::Timing;

template <typename Work>
Timing Measure(int repetitions, Work work) {
  return lansuo::bench::Measure(repetitions, std::chrono::milliseconds(200), work);
}

}  // namespace

int main(int argc, char** argv) {
  int repetitions = 7;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--repetitions") == 0 && i + 1 < argc) {
      repetitions = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: bench_win32_capture [--repetitions N]\n");
      return 2;
    }
  }
  std::string error;
  std::unique_ptr<lansuo::Screen> screen = lansuo::OpenWin32Screen(&error);
  if (!screen) {
    std::fprintf(stderr, "no screen: %s\n", error.c_str());
    return 1;
  }
  const lansuo::ScreenSize size = screen->GetDisplaySize();
  std::printf("display %dx%d (metrics %dx%d); capturing %dx%d\n", size.width, size.height,
              GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), kWidth, kHeight);
  if (size.width < kWidth || size.height < kHeight) {
    std::fprintf(stderr, "the display is smaller than %dx%d\n", kWidth, kHeight);
    return 1;
  }

  // The reference: a 24-bit DIB section and a memory DC made once, then one
  // BitBlt from the screen per call.
  HDC desktop = GetDC(nullptr);
  HDC memory = desktop ? CreateCompatibleDC(desktop) : nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP section = memory ? CreateDIBSection(desktop, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (!section || !bits) {
    std::fprintf(stderr, "cannot make the reference's DIB section\n");
    return 1;
  }
  HGDIOBJ old = SelectObject(memory, section);

  const std::string first = screen->CaptureScreen(kWidth, kHeight);
  if (first.size() < 54 + static_cast<size_t>(kWidth * 3) * kHeight) {
    std::fprintf(stderr, "the capture is %zu bytes, not a whole 1920x1080 file\n", first.size());
    return 1;
  }
  const Timing reference = Measure(repetitions, [&]() -> size_t {
    const BOOL ok = BitBlt(memory, 0, 0, kWidth, kHeight, desktop, 0, 0, SRCCOPY);
    GdiFlush();
    return ok ? static_cast<const unsigned char*>(bits)[0] + 1u : 0u;
  });
  const Timing ours = Measure(repetitions, [&] { return screen->CaptureScreen(kWidth, kHeight).size(); });

  SelectObject(memory, old);
  DeleteObject(section);
  DeleteDC(memory);
  ReleaseDC(nullptr, desktop);

  std::printf("  %-34s %10s %10s\n", "ms per capture", "fastest", "median");
  std::printf("  %-34s %10.3f %10.3f\n", "CaptureScreen (BMP file)", ours.fastest * 1e3, ours.median * 1e3);
  std::printf("  %-34s %10.3f %10.3f\n", "bare BitBlt into DIB section (ref)", reference.fastest * 1e3,
              reference.median * 1e3);
  std::printf("ratio CaptureScreen/BitBlt: fastest %.2f, median %.2f\n", ours.fastest / reference.fastest,
              ours.median / reference.median);
  return 0;
}
