#pragma once

#include <string>

namespace lansuo::app {

// The tray icon's menu.
inline constexpr const char* kTrayStopItem = "停止";
inline constexpr const char* kTrayShowItem = "显示主窗口";

// The tray icon's pictures, drawn once from the logo: the square around its
// pointer at kTrayPictureSize pixels a side (a 24-bit BMP); `busy` gives the
// red one shown while a task or a recording runs.
inline constexpr int kTrayPictureSize = 32;
std::string TrayPictureBmp(bool busy);

}  // namespace lansuo::app
