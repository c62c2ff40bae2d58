// The search at any scale (kFindAnyScale) against one pass over the capture
// (every byte read once) measured in the same run: 1920x1080 desktops with
// an icon of 24 to 200 pixels (discs and bars of a few colours) shown at 50 %
// to 200 % of its size (grown or shrunk here by a bilinear resize), and not
// shown at all; then the worst screens (noise, one flat colour). A plain
// program (no Google Benchmark), so that it also runs under Wine. With
// --cli, also the whole lansuo-cli find --any-scale against the plain find
// on the same files, as processes.
// Prints a table, then one line per case:
//   CASE ratio_to_limit=R
//
//   bench_find_any_scale [--repetitions N] [--cli PATH-OF-lansuo-cli]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "find_picture_cases.h"
#include "imagesearch/any_scale_search.h"
#include "plain_timing.h"

namespace lansuo {
namespace {

using namespace find_bench;

// The picture at `scale`, bilinear, as ScaledLength sizes it.
Pixels Resized(const Pixels& p, double scale) {
  Pixels out(ScaledLength(p.width, scale), ScaledLength(p.height, scale));
  for (int32_t y = 0; y < out.height; ++y) {
    for (int32_t x = 0; x < out.width; ++x) {
      const double u = std::clamp((x + 0.5) / scale - 0.5, 0.0, p.width - 1.0);
      const double v = std::clamp((y + 0.5) / scale - 0.5, 0.0, p.height - 1.0);
      const auto x0 = static_cast<int32_t>(u), y0 = static_cast<int32_t>(v);
      const int32_t x1 = std::min(x0 + 1, p.width - 1), y1 = std::min(y0 + 1, p.height - 1);
      const double a = u - x0, b = v - y0;
      for (int c = 0; c < 3; ++c) {
        const double top = p.At(x0, y0)[c] * (1 - a) + p.At(x1, y0)[c] * a;
        const double bottom = p.At(x0, y1)[c] * (1 - a) + p.At(x1, y1)[c] * a;
        out.At(x, y)[c] = static_cast<uint8_t>(std::lround(top * (1 - b) + bottom * b));
      }
    }
  }
  return out;
}

// An icon: a few discs and bars of different colours on a plain ground.
Pixels Icon(int32_t w, int32_t h, uint32_t seed) {
  std::mt19937 random(seed);
  auto colour = [&] { return static_cast<uint8_t>(random() % 256); };
  Pixels p(w, h, colour(), colour(), colour());
  for (int shape = 0; shape < 6; ++shape) {
    const uint8_t b = colour(), g = colour(), r = colour();
    const int32_t cx = static_cast<int32_t>(random() % static_cast<uint32_t>(w));
    const int32_t cy = static_cast<int32_t>(random() % static_cast<uint32_t>(h));
    const int32_t radius = std::max(2, static_cast<int32_t>(random() % static_cast<uint32_t>(w / 3 + 1)));
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const bool disc = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
        const bool bar = shape % 2 == 1 && std::abs(y - cy) <= radius / 3;
        if (shape % 2 == 0 ? disc : bar) p.Set(x, y, b, g, r);
      }
    }
  }
  return p;
}

double Fastest(int repetitions, const std::function<uint64_t()>& work) {
  return bench::Measure(repetitions, std::chrono::milliseconds(50), work).fastest;
}

double SecondsOf(const std::string& command, int runs) {
  double best = 1e9;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) == -1) return 0;
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace
}  // namespace lansuo

int main(int argc, char** argv) {
  using namespace lansuo;
  int repetitions = 5;
  std::string cli;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--repetitions" && i + 1 < argc) {
      repetitions = std::max(1, std::atoi(argv[++i]));
    } else if (word == "--cli" && i + 1 < argc) {
      cli = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--repetitions N] [--cli PATH-OF-lansuo-cli]\n", argv[0]);
      return 2;
    }
  }
  const Pixels desktop = testing::DesktopPixels(kWidth, kHeight, 7);
  const PixelImage plain_screen = Image(desktop);
  const double limit = Fastest(repetitions, [&] {
    return ReadAll(plain_screen.Pixels(), static_cast<size_t>(plain_screen.PixelsEnd() - plain_screen.Pixels()));
  });
  std::printf("fastest of %d repetitions, ms per call\n  %-28s %10.3f\n", repetitions, "limit", limit * 1e3);
  std::string summary;
  bool all_right = true;
  for (int32_t size : {24, 48, 100, 200}) {
    const Pixels picture = Icon(size, size * 3 / 4, static_cast<uint32_t>(size));
    const PixelImage picture_image = Image(picture);
    for (double scale : {0.5, 0.75, 1.37, 2.0, 0.0}) {
      Pixels screen = desktop;
      int32_t x = -1, y = -1;
      if (scale > 0) {
        const Pixels shown = Resized(picture, scale);
        x = kWidth - shown.width - 37;
        y = kHeight - shown.height - 29;
        screen.Paste(shown, x, y);
      }
      const PixelImage screen_image = Image(screen);
      char name[64];
      std::snprintf(name, sizeof name, "%dpx/%s", size,
                    scale > 0 ? (std::to_string(static_cast<int>(scale * 100)) + "%").c_str() : "absent");
      const PictureMatch check =
          FindLoadedPicture(picture_image, screen_image, "000000-000000", 1.0f, kFindAnyScale);
      const bool right = scale > 0 ? check.found && std::abs(check.x - x) <= 2 && std::abs(check.y - y) <= 2
                                   : !check.found;
      if (!right) {
        std::printf("  %-28s wrong answer (%d %d at %.3f)\n", name, check.x, check.y, check.scale);
        all_right = false;
      }
      const double seconds = Fastest(repetitions, [&] {
        const PictureMatch m =
            FindLoadedPicture(picture_image, screen_image, "000000-000000", 1.0f, kFindAnyScale);
        return static_cast<uint64_t>(m.x + 1);
      });
      std::printf("  %-28s %10.3f\n", name, seconds * 1e3);
      char line[128];
      std::snprintf(line, sizeof line, "%s ratio_to_limit=%.2f\n", name, seconds / limit);
      summary += line;
    }
  }
  // The unluckiest screens: random colours, whose cells all average to
  // about the same grey, and one flat colour, the icon's ground (the picture
  // not shown on either).
  std::mt19937 random(5);
  const Pixels noise = testing::RandomPixels(kWidth, kHeight, random);
  for (int32_t size : {24, 48, 100, 200}) {
    const Pixels picture = Icon(size, size * 3 / 4, static_cast<uint32_t>(size));
    const PixelImage picture_image = Image(picture);
    const uint8_t* ground = picture.At(0, 0);
    const Pixels flat(kWidth, kHeight, ground[0], ground[1], ground[2]);
    for (const Pixels* screen : {&noise, &flat}) {
      const PixelImage screen_image = Image(*screen);
      char name[64];
      std::snprintf(name, sizeof name, "%dpx/%s", size, screen == &noise ? "noise" : "flat");
      const double seconds = Fastest(repetitions, [&] {
        const PictureMatch m =
            FindLoadedPicture(picture_image, screen_image, "000000-000000", 1.0f, kFindAnyScale);
        return static_cast<uint64_t>(m.x + 1);
      });
      std::printf("  %-28s %10.3f\n", name, seconds * 1e3);
      char line[128];
      std::snprintf(line, sizeof line, "%s ratio_to_limit=%.2f\n", name, seconds / limit);
      summary += line;
    }
  }
  std::fputs(summary.c_str(), stdout);
  if (!cli.empty()) {
    // The whole process: a 1080p capture file, a 48-pixel picture at 137 %.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lansuo-any-scale-bench";
    std::filesystem::create_directories(dir);
    const Pixels picture = Icon(48, 36, 48);
    Pixels screen = desktop;
    screen.Paste(Resized(picture, 1.37), 1500, 900);
    std::ofstream(dir / "picture.bmp", std::ios::binary) << testing::Bmp24(picture);
    std::ofstream(dir / "screen.bmp", std::ios::binary) << testing::Bmp24(screen);
    const std::string base = "\"" + cli + "\" find \"" + (dir / "picture.bmp").string() + "\" --screen \"" +
                             (dir / "screen.bmp").string() + "\" > " +
#ifdef _WIN32
                             "NUL";
#else
                             "/dev/null";
#endif
    const int runs = std::max(3, repetitions);
    const double plain = SecondsOf(base, runs);
    const double any = SecondsOf(base + " --any-scale", runs);
    std::printf("process: find %.1f ms, find --any-scale %.1f ms, ratio %.2f\n", plain * 1e3, any * 1e3,
                any / plain);
    std::filesystem::remove_all(dir);
  }
  return all_right ? 0 : 1;
}
