#include "editor/find_image_panel.h"

#include <algorithm>
#include <charconv>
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
#include "imagesearch/find_explanation.h"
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

void TestFindPicture(ui::Toolkit& toolkit, ui::Window& window, Screen& screen,
                     PictureSearch& search) {
  window.SetVisible("", false);
  // Let the desktop redraw what the editor covered before it is captured.
  toolkit.ProcessEvents();
  const ScreenSize size = screen.GetDisplaySize();
  const auto accuracy = static_cast<float>(ReadDecimal(window.Text(kFindAccuracy)) / 100.0);
  const std::string capture = screen.CaptureScreen(size.width, size.height);
  PixelImage screen_picture;
  const PictureMatch match =
      search.Find(window.Picture(kFindPicture), capture, kExactColours, accuracy, 0,
                  screen_picture, /*release_after_find=*/true, std::stop_token());
  if (match.found) {
    window.ShowMessage(std::string(kPictureFound) + std::to_string(match.x) + "," +
                           std::to_string(match.y) + "]",
                       ui::kMessageOk);
  } else {
    std::string text = kPictureNotFound;
    const FindExplanation nearest =
        ExplainFind(window.Picture(kFindPicture), capture, kExactColours, accuracy, match,
                    {.max_compares = kMaxExplainCompares});
    if (nearest.outcome == FindExplanation::Outcome::kPlace) {
      text += "\n" + std::string(kNearestPlace) + std::to_string(nearest.x) + ", " +
              std::to_string(nearest.y) + "（" + SharePercent(nearest.within, nearest.significant) +
              kShareWithin;
    }
    window.ShowMessage(text, ui::kMessageOk + ui::kMessageErrorIcon);
  }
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
  if (window.Checked(kFindAnyScale)) result.params += ",1";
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
  window.SetChecked(kFindAnyScale, fields.size() > 6 && fields[6] == "1");
}

}  // namespace lansuo::editor
