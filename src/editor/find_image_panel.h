#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/io_result.h"
#include "exec/picture_search.h"
#include "platform/screen.h"
#include "ui/form.h"
#include "ui/toolkit.h"

namespace lansuo::editor {

// The accuracy field of a find-image command from the accuracy box's text:
// the percentage (ReadDecimal) as a fraction in the shortest form with at most 13
// significant digits ("100" -> "1", "95" -> "0.95", "1abc" -> "0.01").
std::string AccuracyField(std::string_view box_text);

// "加入": the open-file dialog; the chosen file's bytes become the picture
// box's picture. Cancelling changes nothing; a file that cannot be read
// leaves the box without a picture.
void LoadFindPicture(ui::Toolkit& toolkit, ui::Window& window);

// The size the test's screenshot is scaled down to fit.
inline constexpr int32_t kScreenshotWidth = 800;
inline constexpr int32_t kScreenshotHeight = 450;

// What the test found on a capture.
struct FindTestResult {
  PictureMatch match;
  // "找到图片 - 图片坐标[X,Y]", or "未能找到图片！" and, when there is one,
  // a line with the nearest place and its share.
  std::string text;
  // A BMP of the capture scaled down to fit kScreenshotWidth x
  // kScreenshotHeight, with the match and every other place the picture
  // matches (at most kMaxListedMatches; only the match itself at any scale)
  // framed in green, or the nearest place framed in dashed red, each with
  // its share of the picture's pixels within the tolerance. Empty when the
  // capture or the picture does not decode.
  std::string screenshot;
  size_t places = 0;  // framed
};

// The search of "测试" on a capture: the panel's accuracy and option. The
// capture shows `desktop`, so the texts name the screen points of places.
FindTestResult RunFindTest(const std::string& picture, const std::string& capture, float accuracy,
                           int32_t option, PictureSearch& search,
                           const ScreenRect& desktop = {});

// The window that shows the result on the screenshot.
inline constexpr const char* kFindTestScreenshot = "find_test_screenshot";
inline constexpr const char* kFindTestText = "find_test_text";
inline constexpr const char* kFindTestClose = "find_test_close";
const ui::FormSpec& FindTestForm();

// "测试": hides the editor, looks for the picture on a fresh capture of the
// screen (at any scale when "任意缩放" is checked), shows the capture with
// what it found framed (FindTestForm, modal) and then says in a message
// where it was found, and shows the editor again.
void TestFindPicture(ui::Toolkit& toolkit, ui::Window& window, Screen& screen,
                     PictureSearch& search);

struct FindImageParams {
  // The command's six fields joined by ",", and a seventh "1" when the
  // picture is looked for at any scale.
  std::string params;
  std::string picture_path;  // where the picture was written
  IoResult picture_written;  // why it could not be
};

// Stores the picture box's picture as a BMP file under a new unique name in
// `folder`'s "Pic" folder (0 bytes when there is no picture) and builds the
// command's parameters from the panel.
FindImageParams MakeFindImageParams(ui::Window& window, const std::string& folder);

// The other way: a find-image row's parameters back into the panel (the
// picture read from `folder`'s "Pic" folder, none when it cannot be). A
// seventh field "1" checks "任意缩放". Fewer than six fields change nothing.
void ShowFindImageParams(ui::Window& window, const std::string& folder,
                         std::string_view params);

}  // namespace lansuo::editor
