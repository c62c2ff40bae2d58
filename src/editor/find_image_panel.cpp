#include "editor/find_image_panel.h"

#include <charconv>
#include <stop_token>

#include "base/files.h"
#include "base/folders.h"
#include "base/integers.h"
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
  const auto accuracy = static_cast<float>(ReadDecimal(window.Text(kFindAccuracy)) / 100.0);
  // Every monitor; a place in it is told as the screen point it shows.
  const DesktopCapture desktop = screen.CaptureDesktop();
  const std::string& capture = desktop.bmp;
  PixelImage screen_picture;
  const PictureMatch match =
      search.Find(window.Picture(kFindPicture), capture, kExactColours, accuracy, 0,
                  screen_picture, /*release_after_find=*/true, std::stop_token());
  if (match.found) {
    window.ShowMessage(std::string(kPictureFound) + std::to_string(match.x + desktop.rect.left) +
                           "," + std::to_string(match.y + desktop.rect.top) + "]",
                       ui::kMessageOk);
  } else {
    std::string text = kPictureNotFound;
    const FindExplanation nearest =
        ExplainFind(window.Picture(kFindPicture), capture, kExactColours, accuracy, match,
                    {.max_compares = kMaxExplainCompares});
    if (nearest.outcome == FindExplanation::Outcome::kPlace) {
      text += "\n" + std::string(kNearestPlace) + std::to_string(nearest.x + desktop.rect.left) +
              ", " + std::to_string(nearest.y + desktop.rect.top) + "（" + SharePercent(nearest.within, nearest.significant) +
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
  return result;
}

}  // namespace lansuo::editor
