#include <cmath>
#include <iostream>
#include <string>

#include "base/files.h"
#include "base/integers.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/usage.h"
#include "exec/picture_search.h"
#include "imagesearch/any_scale_search.h"
#include "imagesearch/find_explanation.h"
#include "imagesearch/find_picture.h"
#include "imagesearch/picture_decode.h"
#include "imagesearch/picture_limits.h"
#include "platform/desktop.h"

namespace lansuo::cli {
namespace {

// A percentage as typed in the editor's accuracy box, the whole word a
// decimal number.
bool ReadPercent(const std::string& word, double& percent) {
  size_t length = 0;
  const std::optional<double> value = ReadWrittenDecimal(word, &length);
  if (!value || length != word.size()) return false;
  percent = *value;
  return true;
}

// The whole primary display of the desktop, as a find-picture line captures it.
bool CaptureLiveScreen(std::string& capture) {
  std::string error;
  auto screen = OpenDesktopScreen(&error);
  if (!screen) {
    Failure(error);
    return false;
  }
  const ScreenSize size = screen->GetDisplaySize();
  capture = screen->CaptureScreen(size.width, size.height);
  if (capture.empty()) {
    Failure("cannot capture the screen of " + DesktopName());
    return false;
  }
  return true;
}

// The explanation of a find at any scale: the place and scale of the match,
// or the nearest place the search compared in full, and the share of the
// compared pixels within their ranges there.
std::string AnyScaleExplanation(std::string_view picture, std::string_view screen, float accuracy,
                                const PictureMatch& match) {
  PixelImage picture_image, screen_image;
  if (!picture_image.LoadFromBytes(picture) || !screen_image.LoadFromBytes(screen)) {
    return ExplanationLine(ExplainFind(picture, screen, kExactColours, accuracy, match));
  }
  const Tolerances tolerances = TolerancesFor(accuracy, kExactColours);
  if (match.found && match.scale == 1.0) {
    return ExplanationLine(ExplainLoadedFind(picture_image, screen_image, tolerances, match)) +
           ", scale 100%";
  }
  ScaledNearest nearest;
  FindAnyScale(picture_image, screen_image, tolerances, {}, &nearest);
  if (!nearest.any) return "nearest: none at any scale";
  const std::string scale = SharePercent(static_cast<int64_t>(std::lround(nearest.scale * 1000)), 1000);
  return std::string(match.found ? "match " : "nearest ") + std::to_string(nearest.x) + " " +
         std::to_string(nearest.y) + ", scale " + scale + "%: " +
         SharePercent(nearest.within, nearest.compared) + "% of " +
         std::to_string(nearest.compared) + " pixels within tolerance and resampling allowance";
}

}  // namespace

int Find(const std::vector<std::string>& words, const Context&) {
  std::string error;
  auto args = ParseArgs(words, OptionsOf("find"), &error);
  if (!args || args->positional.size() != 1) {
    PrintUsage(std::cerr, args ? "find needs one PICTURE" : error);
    return kExitUsage;
  }
  double percent = 100;
  if (auto typed = args->Value("--accuracy"); typed && !ReadPercent(*typed, percent)) {
    PrintUsage(std::cerr, "--accuracy needs a number, not " + *typed);
    return kExitUsage;
  }
  const auto screen_path = args->Value("--screen");
  const std::string& picture_path = args->positional[0];
  std::string picture, screen;
  for (const std::string* path : {&picture_path, screen_path ? &*screen_path : nullptr}) {
    if (!path) continue;
    std::string& bytes = path == &picture_path ? picture : screen;
    if (!ReadInput(*path, kMaxPictureFileBytes, bytes)) return kExitFailure;
    // Damaged files of a format we read are simply not found; content of any
    // other format is named as such.
    if (!bytes.empty() && PictureFormatOf(bytes) == PictureFormat::kUnsupported) {
      return Failure(*path + ": " + kUnsupportedPictureFormat);
    }
  }
  if (!screen_path && !CaptureLiveScreen(screen)) return kExitFailure;
  PixelImage holder;
  const auto accuracy = static_cast<float>(percent / 100.0);
  const bool any_scale = args->flags.count("--any-scale") != 0;
  const PictureMatch match = FindPicture(picture, screen, kExactColours, accuracy,
                                         any_scale ? kFindAnyScale : 0, holder, false);
  if (match.found) {
    std::cout << "found " << match.x << " " << match.y << "\n";
  } else {
    std::cout << "not found\n";
  }
  // The explanation is a second pass of its own, after the answer.
  if (args->flags.count("--explain")) {
    std::cout.flush();
    std::cout << (any_scale ? AnyScaleExplanation(picture, screen, accuracy, match)
                            : ExplanationLine(ExplainFind(picture, screen, kExactColours, accuracy, match)))
              << "\n";
  }
  return match.found ? kExitOk : kExitFailure;
}

}  // namespace lansuo::cli
