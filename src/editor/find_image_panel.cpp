#include "editor/find_image_panel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <vector>
#include <stop_token>

#include "base/files.h"
#include "base/folders.h"
#include "base/integers.h"
#include "base/names.h"
#include "base/unique_name.h"
#include "editor/editor_form.h"
#include "exec/picture_search.h"
#include "imagesearch/bmp.h"
#include "imagesearch/find_all.h"
#include "imagesearch/find_explanation.h"
#include "imagesearch/marked_screenshot.h"
#include "imagesearch/picture_decode.h"
#include "imagesearch/picture_info.h"
#include "imagesearch/picture_limits.h"
#include "script/find_action.h"

namespace lansuo::editor {
namespace {

// The line a test that finds nothing adds: the nearest place and how much of
// the picture matches there.
constexpr const char* kNearestPlace = "最接近的位置：";
constexpr const char* kShareWithin = "% 的像素在容差内）";
// The test runs on the window's thread: an explanation that would take more
// than a few seconds is left out.
constexpr uint64_t kMaxExplainCompares = uint64_t{4} << 30;

// "\n最接近的位置：X, Y（S% 的像素在容差内）", or nothing without a place.
std::string NearestLine(const FindExplanation& nearest, const ScreenRect& desktop) {
  if (nearest.outcome != FindExplanation::Outcome::kPlace) return {};
  return "\n" + std::string(kNearestPlace) + std::to_string(nearest.x + desktop.left) + ", " +
         std::to_string(nearest.y + desktop.top) + "（" + SharePercent(nearest.within, nearest.significant) +
         kShareWithin;
}

}  // namespace

std::string AccuracyField(std::string_view box_text) {
  // + 0.0 turns -0 into 0.
  const double fraction = ReadDecimal(box_text) / 100.0 + 0.0;
  char buffer[64];
  // Like "%.13g", but never with the locale's decimal comma: "," separates
  // the fields of a script line.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, fraction, std::chars_format::general, 13);
  return std::string(buffer, result.ptr);
}

void LoadFindPicture(ui::Toolkit& toolkit, ui::Window& window) {
  const std::string path =
      toolkit.ChooseFile(&window, kChoosePictureTitle, kAllFilesFilter, toolkit.DesktopFolder());
  if (path.empty()) return;
  // A file longer than kMaxPictureFileBytes holds no picture the search could
  // take, so it is not read into memory at all. What cannot be used is said,
  // and the picture shown so far stays.
  std::string bytes;
  const IoResult read = ReadFileLimited(path, bytes, kMaxPictureFileBytes);
  // A name typed that does not exist clears the picture, as an empty file would.
  if (!read && read.error != std::errc::no_such_file_or_directory) {
    window.ShowMessage(kPictureUnreadable + path + "（" + ReasonTextChinese(read.error) + "）",
                       ui::kMessageOk + ui::kMessageErrorIcon);
    return;
  }
  if (!bytes.empty() && PictureFormatOf(bytes) == PictureFormat::kUnsupported) {
    window.ShowMessage(kPictureUnsupported + path, ui::kMessageOk + ui::kMessageErrorIcon);
    return;
  }
  window.SetPicture(kFindPicture, bytes);
}

FindTestResult RunFindTest(const std::string& picture, const std::string& capture, float accuracy,
                           int32_t option, PictureSearch& search, const ScreenRect& desktop) {
  FindTestResult result;
  PixelImage screen_picture;
  result.match = search.Find(picture, capture, kExactColours, accuracy, option, screen_picture,
                             /*release_after_find=*/false, std::stop_token());
  const PictureMatch& match = result.match;
  if (match.found) {
    result.text = std::string(kPictureFound) + std::to_string(match.x + desktop.left) + "," +
                  std::to_string(match.y + desktop.top) + "]";
  } else {
    result.text = kPictureNotFound;
  }
  // The search's own holder has the capture unless the search was another's.
  // Without a capture or a picture there is nothing to show.
  PixelImage picture_image;
  if ((screen_picture.Width() < 1 && !screen_picture.LoadFromBytes(capture)) ||
      !picture_image.LoadFromBytes(picture)) {
    if (!match.found) {
      result.text += NearestLine(ExplainFind(picture, capture, kExactColours, accuracy, match,
                                             {.max_compares = kMaxExplainCompares}),
                                 desktop);
    }
    return result;
  }
  const Tolerances tolerances = TolerancesFor(accuracy, kExactColours);
  std::vector<MarkedPlace> places;
  auto frame = [&](int32_t x, int32_t y, double scale, MarkKind kind, const std::string& text) {
    places.push_back({x, y, static_cast<int32_t>(std::lround(picture_image.Width() * scale)),
                      static_cast<int32_t>(std::lround(picture_image.Height() * scale)), kind,
                      text});
  };
  auto share = [&](const PictureMatch& m) {
    const FindExplanation e = ExplainLoadedFind(picture_image, screen_picture, tolerances, m);
    if (e.outcome != FindExplanation::Outcome::kPlace) return std::string();
    return SharePercent(e.within, e.significant) + "%";
  };
  if (match.found) {
    // A match at another scale is framed at that size; its share is not
    // worked out, the figures being those of the picture's own size.
    frame(match.x, match.y, match.scale, MarkKind::kMatch, match.scale == 1.0 ? share(match) : "");
    if (match.scale == 1.0 && !(option & lansuo::kFindAnyScale)) {
      for (const PictureMatch& other :
           FindAllLoaded(picture_image, screen_picture, tolerances, kMaxListedMatches).matches) {
        if (other.x != match.x || other.y != match.y) {
          frame(other.x, other.y, 1.0, MarkKind::kMatch, share(other));
        }
      }
    }
  } else {
    const FindExplanation nearest =
        ExplainLoadedFind(picture_image, screen_picture, tolerances, match,
                          {.max_compares = kMaxExplainCompares});
    result.text += NearestLine(nearest, desktop);
    if (nearest.outcome == FindExplanation::Outcome::kPlace) {
      frame(nearest.x, nearest.y, 1.0, MarkKind::kNearest,
            SharePercent(nearest.within, nearest.significant) + "%");
    }
  }
  result.places = places.size();
  const DecodedPicture marked =
      MarkScreenshot(screen_picture, places, kScreenshotWidth, kScreenshotHeight);
  result.screenshot = EncodeBmp24(marked.width, marked.height, marked.pixels.data());
  return result;
}

const ui::FormSpec& FindTestForm() {
  using ui::ControlKind;
  static const ui::FormSpec form = [] {
    ui::FormSpec f;
    f.name = "FindTestWindow";
    f.title = "测试";
    f.width = kScreenshotWidth + 12 + 2 * ui::kFrameWidth;
    f.height = kScreenshotHeight + 56 + ui::kTitleHeight + ui::kFrameWidth;
    f.controls = {
        {.name = kFindTestScreenshot, .kind = ControlKind::kPicture, .x = 6, .y = 6,
         .width = kScreenshotWidth, .height = kScreenshotHeight},
        {.name = kFindTestText, .kind = ControlKind::kLabel, .x = 6, .y = kScreenshotHeight + 12,
         .width = kScreenshotWidth - 90, .height = 38},
        {.name = kFindTestClose, .kind = ControlKind::kButton, .x = kScreenshotWidth - 74,
         .y = kScreenshotHeight + 16, .width = 80, .height = 26, .text = "确定"},
    };
    return f;
  }();
  return form;
}

void TestFindPicture(ui::Toolkit& toolkit, ui::Window& window, Screen& screen,
                     PictureSearch& search) {
  window.SetVisible("", false);
  // Let the desktop redraw what the editor covered before it is captured.
  toolkit.ProcessEvents();
  const auto accuracy = static_cast<float>(ReadDecimal(window.Text(kFindAccuracy)) / 100.0);
  const int32_t option = window.Checked(kFindAnyScaleBox) ? lansuo::kFindAnyScale : 0;
  // Every monitor; a place in it is told as the screen point it shows.
  const DesktopCapture desktop = screen.CaptureDesktop();
  const FindTestResult result =
      RunFindTest(window.Picture(kFindPicture), desktop.bmp, accuracy, option, search, desktop.rect);
  // The capture with what was found framed, then the answer in words.
  if (!result.screenshot.empty()) {
    toolkit.OpenWindow(
        FindTestForm(),
        [&result](ui::Window& shown, const ui::Event& event) {
          if (event.type == ui::EventType::kCreated) {
            shown.SetPicture(kFindTestScreenshot, result.screenshot);
            shown.SetText(kFindTestText, result.text);
          } else if (event.type == ui::EventType::kClicked && event.control == kFindTestClose) {
            shown.Close();
          }
        },
        &window, /*modal=*/true);
  }
  window.ShowMessage(result.text,
                     result.match.found ? ui::kMessageOk : ui::kMessageOk + ui::kMessageErrorIcon);
  window.SetVisible("", true);
}

FindImageParams MakeFindImageParams(ui::Window& window, const std::string& folder) {
  FindImageParams result;
  const std::string bmp = PictureToBmp(window.Picture(kFindPicture));
  const std::string name = UniqueName() + ".bmp";
  result.picture_path = folder + "/" + kPictureFolderName + "/" + name;
  result.picture_written = WriteFileAtomic(result.picture_path, bmp);
  result.params = name + "," + AccuracyField(window.Text(kFindAccuracy)) + "," +
                  window.Text(kFindLoopCount) + "," + window.Text(kFindWait) + "," +
                  FindActionFieldOfItem(window.SelectedItem(kFindAction)) + "," +
                  (window.Checked(kFindUntilFound) ? "1" : "0");
  // Only a checked box adds a field: a line without it reads as exact size.
  if (window.Checked(kFindAnyScaleBox)) result.params += ",1";
  return result;
}

void ShowFindImageParams(ui::Window& window, const std::string& folder,
                         std::string_view params) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t comma = params.find(',', start);
    fields.push_back(params.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (fields.size() < 6) return;
  // The picture is read only when it is a plain name inside "Pic".
  std::string bytes;
  if (IsPlainName(std::string(fields[0]))) {
    ReadFileLimited(folder + "/" + kPictureFolderName + "/" + std::string(fields[0]), bytes,
                    kMaxPictureFileBytes);
  }
  window.SetPicture(kFindPicture, bytes);
  // The fraction back as the percentage typed ("0.9" -> "90").
  char buffer[64];
  const double percent = ReadDecimal(fields[1]) * 100.0 + 0.0;
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, percent, std::chars_format::general, 13);
  window.SetText(kFindAccuracy, std::string(buffer, written.ptr));
  window.SetText(kFindLoopCount, std::string(fields[2]));
  window.SetText(kFindWait, std::string(fields[3]));
  int item = -1;
  if (const auto action = FindActionOf(fields[4])) {
    item = static_cast<int>(std::find(std::begin(kFindActions), std::end(kFindActions), *action) -
                            std::begin(kFindActions));
  }
  window.SetSelectedItem(kFindAction, item);
  window.SetChecked(kFindUntilFound, fields[5] == "1");
  window.SetChecked(kFindAnyScaleBox, fields.size() > 6 && fields[6] == "1");
}

}  // namespace lansuo::editor
