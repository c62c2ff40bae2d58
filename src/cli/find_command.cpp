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
#include "imagesearch/find_all.h"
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

// The whole desktop, every monitor, as a find-picture line captures it;
// `origin` is the screen point of the capture's top-left corner.
bool CaptureLiveScreen(std::string& capture, ScreenRect& origin) {
  std::string error;
  auto screen = OpenDesktopScreen(&error);
  if (!screen) {
    Failure(error);
    return false;
  }
  DesktopCapture desktop = screen->CaptureDesktop();
  capture = std::move(desktop.bmp);
  origin = desktop.rect;
  if (capture.empty()) {
    Failure("cannot capture the screen of " + DesktopName());
    return false;
  }
  return true;
}

// An explanation's place on the desktop, from its place in the capture.
FindExplanation OnDesktop(FindExplanation explanation, const ScreenRect& origin) {
  explanation.x += origin.left;
  explanation.y += origin.top;
  return explanation;
}

// find --all: every match after the first line, in scan order, each with
// its figures, at most kMaxListedMatches of them.
void PrintAllMatches(std::string_view picture, std::string_view screen, float accuracy,
                     const ScreenRect& origin) {
  PixelImage picture_image, screen_image;
  if (!picture_image.LoadFromBytes(picture) || !screen_image.LoadFromBytes(screen)) return;
  const Tolerances tolerances = TolerancesFor(accuracy, kExactColours);
  const AllMatches all =
      FindAllLoaded(picture_image, screen_image, tolerances, kMaxListedMatches);
  for (const PictureMatch& match : all.matches) {
    std::cout << ExplanationLine(OnDesktop(
                     ExplainLoadedFind(picture_image, screen_image, tolerances, match), origin))
              << "\n";
  }
  if (all.more) {
    std::cout << "... more matches, only the first " << kMaxListedMatches << " listed\n";
  }
}

// find --explain's lines after the first: the five nearest places told
// apart, and the accuracies at which the match would be the only one.
void PrintNearestPlaces(std::string_view picture, std::string_view screen, float accuracy,
                        const PictureMatch& match, const FindExplanation& first,
                        const ScreenRect& origin) {
  PixelImage picture_image, screen_image;
  if (first.outcome != FindExplanation::Outcome::kPlace ||
      !picture_image.LoadFromBytes(picture) || !screen_image.LoadFromBytes(screen)) {
    return;
  }
  const Tolerances tolerances = TolerancesFor(accuracy, kExactColours);
  for (const FindExplanation& place :
       NearestPlaces(picture_image, screen_image, tolerances, first, 5)) {
    std::cout << NearPlaceLine(OnDesktop(place, origin)) << "\n";
  }
  if (!match.found) return;
  if (const auto band = SoleMatchAccuracies(picture_image, screen_image, kExactColours, match)) {
    std::cout << "only match at accuracy " << band->lowest << " to " << band->highest << "\n";
  } else {
    std::cout << "only match at no accuracy: another place matches wherever this one does\n";
  }
}

// The explanation of a find at any scale: the place and scale of the match,
// or the nearest place the search compared in full, and the share of the
// compared pixels within their ranges there.
std::string AnyScaleExplanation(std::string_view picture, std::string_view screen, float accuracy,
                                const PictureMatch& match, const ScreenRect& origin) {
  PixelImage picture_image, screen_image;
  if (!picture_image.LoadFromBytes(picture) || !screen_image.LoadFromBytes(screen)) {
    return ExplanationLine(
        OnDesktop(ExplainFind(picture, screen, kExactColours, accuracy, match), origin));
  }
  const Tolerances tolerances = TolerancesFor(accuracy, kExactColours);
  if (match.found && match.scale == 1.0) {
    return ExplanationLine(
               OnDesktop(ExplainLoadedFind(picture_image, screen_image, tolerances, match), origin)) +
           ", scale 100%";
  }
  ScaledNearest nearest;
  FindAnyScale(picture_image, screen_image, tolerances, {}, &nearest);
  if (!nearest.any) return "nearest: none at any scale";
  const std::string scale =
      SharePercent(static_cast<int64_t>(std::lround(nearest.scale * 1000)), 1000);
  return std::string(match.found ? "match " : "nearest ") +
         std::to_string(int64_t{nearest.x} + origin.left) + " " +
         std::to_string(int64_t{nearest.y} + origin.top) + ", scale " + scale + "%: " +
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
  // The files are read into large memory, which a picture of megabytes
  // costs a few page faults instead of thousands.
  LargeBytes picture_file, screen_file;
  for (const std::string* path : {&picture_path, screen_path ? &*screen_path : nullptr}) {
    if (!path) continue;
    LargeBytes& file = path == &picture_path ? picture_file : screen_file;
    if (!ReadInput(*path, kMaxPictureFileBytes, file)) return kExitFailure;
    // Damaged files of a format we read are simply not found; content of any
    // other format is named as such.
    const std::string_view bytes(file.data(), file.size());
    if (!bytes.empty() && PictureFormatOf(bytes) == PictureFormat::kUnsupported) {
      return Failure(*path + ": " + kUnsupportedPictureFormat);
    }
  }
  const std::string_view picture(picture_file.data(), picture_file.size());
  std::string captured;
  ScreenRect origin;  // a picture given as the screen starts at 0, 0
  if (!screen_path && !CaptureLiveScreen(captured, origin)) return kExitFailure;
  const std::string_view screen =
      screen_path ? std::string_view(screen_file.data(), screen_file.size()) : captured;
  PixelImage holder;
  const auto accuracy = static_cast<float>(percent / 100.0);
  const bool any_scale = args->flags.count("--any-scale") != 0;
  const PictureMatch match = FindPicture(picture, screen, kExactColours, accuracy,
                                         any_scale ? kFindAnyScale : 0, holder, false);
  if (match.found) {
    std::cout << "found " << int64_t{match.x} + origin.left << " "
              << int64_t{match.y} + origin.top << "\n";
  } else {
    std::cout << "not found\n";
  }
  if (args->flags.count("--all")) PrintAllMatches(picture, screen, accuracy, origin);
  // The explanation is a second pass of its own, after the answer.
  if (args->flags.count("--explain")) {
    std::cout.flush();
    if (any_scale) {
      std::cout << AnyScaleExplanation(picture, screen, accuracy, match, origin) << "\n";
    } else {
      const FindExplanation explanation =
          ExplainFind(picture, screen, kExactColours, accuracy, match);
      std::cout << ExplanationLine(OnDesktop(explanation, origin)) << "\n";
      PrintNearestPlaces(picture, screen, accuracy, match, explanation, origin);
    }
  }
  return match.found ? kExitOk : kExitFailure;
}

}  // namespace lansuo::cli
