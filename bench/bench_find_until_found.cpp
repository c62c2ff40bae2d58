// A find-picture line that looks until found without a wait, on a 1920x1080
// Xvfb of its own, while the picture is not there: the CPU the run takes and
// the CPU the X server takes for it, as shares of one core over a few
// seconds; then the picture is drawn and the time until the pointer reaches
// it (the line moves there) is measured, several times. The reference is
// idleness itself: the targets are under 5 % of a core in all, and each
// picture seen within 50 ms.
//
//   bench_find_until_found [--seconds S] [--shows N]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/folders.h"
#include "exec/executor.h"
#include "exec/random_source.h"
#include "imagesearch/bmp.h"
#include "platform/system_clock.h"
#include "platform/x11/x11_platform.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace lansuo {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPicture = 40;

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

double OwnCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// The CPU seconds of this process's child named Xvfb, from /proc.
double ServerCpuSeconds() {
  double total = 0;
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  const long ticks = sysconf(_SC_CLK_TCK);
  while (dirent* entry = readdir(proc)) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t close = line.rfind(')');
    if (close == std::string::npos || line.find("(Xvfb)") == std::string::npos) continue;
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < line.size()) {
      size_t end = line.find(' ', at);
      if (end == std::string::npos) end = line.size();
      fields.push_back(line.substr(at, end - at));
      at = end + 1;
    }
    // Fields from the state on: ppid is the 2nd, utime the 12th, stime the 13th.
    if (fields.size() > 12 && std::atol(fields[1].c_str()) == getpid()) {
      total += static_cast<double>(std::atoll(fields[11].c_str()) + std::atoll(fields[12].c_str())) /
               static_cast<double>(ticks);
    }
  }
  closedir(proc);
  return total;
}

// The picture: a pattern no screen shows by chance.
std::vector<uint8_t> PicturePixels() {
  std::vector<uint8_t> pixels(kPicture * kPicture * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37 + i / 7);
  return pixels;
}

}  // namespace
}  // namespace lansuo

int main(int argc, char** argv) {
  using namespace lansuo;
  double seconds = 4;
  int shows = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--shows") == 0) shows = std::max(1, std::atoi(argv[i + 1]));
  }
  XInitThreads();
  testing::Xvfb server(testing::Xvfb::Screen(kWidth, kHeight));
  if (!server.running()) {
    std::fprintf(stderr, "%s\n", server.error().c_str());
    return 1;
  }
  std::string error;
  auto sink = OpenX11InputSink(server.display(), &error);
  auto screen = sink ? OpenX11Screen(server.display(), &error) : nullptr;
  Display* display = XOpenDisplay(server.display().c_str());
  if (!sink || !screen || !display) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  testing::TempDir data_root;
  const std::string folder = MacroFolder(data_root.path(), "M");
  CreateFolderPath(folder + "/Pic");
  const std::vector<uint8_t> pixels = PicturePixels();
  WriteFileAtomic(folder + "/Pic/P.bmp", EncodeBmp24(kPicture, kPicture, pixels.data()));

  // The picture, drawn into a window that is mapped to show it.
  const Window root = DefaultRootWindow(display);
  const int at_x = 1400, at_y = 700;
  Window window = XCreateSimpleWindow(display, root, at_x, at_y, kPicture, kPicture, 0, 0, 0);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixmap = None;
  XChangeWindowAttributes(display, window, CWOverrideRedirect | CWBackPixmap, &attributes);
  std::vector<char> image_bytes(kPicture * kPicture * 4);
  for (int i = 0; i < kPicture * kPicture; ++i) {
    std::memcpy(&image_bytes[static_cast<size_t>(i) * 4], &pixels[static_cast<size_t>(i) * 3], 3);
  }
  XImage* image = XCreateImage(display, DefaultVisual(display, 0), 24, ZPixmap, 0,
                               image_bytes.data(), kPicture, kPicture, 32, kPicture * 4);
  GC gc = XCreateGC(display, window, 0, nullptr);

  SystemClock clock;
  SeededRandom random(1);
  std::vector<double> idle_shares, latencies_ms;
  double worst_share = 0;
  for (int show = 0; show < shows; ++show) {
    XUnmapWindow(display, window);
    XWarpPointer(display, None, root, 0, 0, 0, 0, 10, 10);
    XSync(display, False);
    std::stop_source stop;
    RunSetup setup{.sink = *sink, .clock = clock, .screen = *screen, .random = random,
                   .data_root = data_root.path(), .stop = stop.get_token()};
    std::thread run([&] {
      RunRepeatedly(setup, "150,P.bmp,1,1,0,2,1", folder, ScriptKind::kMacro, 1);
    });
    // Waiting for a picture that is not there.
    const double own0 = OwnCpuSeconds(), server0 = ServerCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds / shows));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double share = (OwnCpuSeconds() - own0 + ServerCpuSeconds() - server0) / wall;
    idle_shares.push_back(share);
    worst_share = std::max(worst_share, share);
    // The picture shows: the pointer goes to its centre.
    XMapRaised(display, window);
    XPutImage(display, window, gc, image, 0, 0, 0, 0, kPicture, kPicture);
    XSync(display, False);
    const auto shown = std::chrono::steady_clock::now();
    double latency = -1;
    while (std::chrono::steady_clock::now() - shown < std::chrono::seconds(5)) {
      Window r, c;
      int rx = 0, ry = 0, wx, wy;
      unsigned mask;
      XQueryPointer(display, root, &r, &c, &rx, &ry, &wx, &wy, &mask);
      if (rx == at_x + kPicture / 2 && ry == at_y + kPicture / 2) {
        latency = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - shown).count();
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stop.request_stop();
    run.join();
    latencies_ms.push_back(latency);
  }
  image->data = nullptr;
  XDestroyImage(image);
  XFreeGC(display, gc);
  XCloseDisplay(display);

  std::sort(idle_shares.begin(), idle_shares.end());
  double worst_latency = 0;
  bool all_seen = true;
  for (double l : latencies_ms) {
    all_seen = all_seen && l >= 0;
    worst_latency = std::max(worst_latency, l);
  }
  std::sort(latencies_ms.begin(), latencies_ms.end());
  std::printf("find until found, no wait, 1920x1080, picture absent for %.1f s in %d parts:\n",
              seconds, shows);
  std::printf("  CPU of the run and the X server while waiting: median %.1f %%, worst %.1f %% of a core\n",
              100 * idle_shares[idle_shares.size() / 2], 100 * worst_share);
  std::printf("  picture shown to pointer there: median %.1f ms, worst %.1f ms%s\n",
              latencies_ms[latencies_ms.size() / 2], worst_latency, all_seen ? "" : " (some never seen)");
  std::printf("targets < 5 %% of a core, seen within 50 ms: %s\n",
              worst_share < 0.05 && all_seen && worst_latency <= 50 ? "met" : "NOT met");
  return 0;
}
