#pragma once

#include <string>
#include <string_view>

#include "base/io_result.h"
#include "exec/picture_search.h"
#include "platform/screen.h"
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

// "测试": hides the editor, looks for the picture on a fresh capture of the
// screen and says where it was found, then shows the editor again.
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
