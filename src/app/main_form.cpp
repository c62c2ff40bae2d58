/*
 * Defines the disclaimer text and builds, once, the spec that the toolkit opens as the main
 * window. The spec holds one tab control with three pages, controls tied to a page by parent and
 * page index, and two popup menus named by the constants in main_form.h.
 */
#include "app/main_form.h"

#include "app/settings_window.h"

namespace lansuo::app {

const char* const kDisclaimerText =
    "本软件用于自动执行您自己录制和编写的鼠标、键盘操作。\n\n"
    "您对使用本软件运行的每一个脚本及其后果负全部责任，"
    "并须遵守您所操作的程序、游戏和网站的使用规则以及当地法律法规。\n\n"
    "如不同意，请关闭本软件。";

const ui::FormSpec& MainForm() {
  using ui::ControlKind;
  // The lambda runs only on the first call, since it initialises a function-local static. Every
  // call returns a reference to the same spec.
  static const ui::FormSpec form = [] {
    // Both check lists share these headings and column widths. The widths sum to 410, inside the
    // lists' 429-pixel width.
    const std::vector<std::string> columns = {"序列号", "脚本编号", "文件路径"};
    const std::vector<int> widths = {50, 120, 240};
    ui::FormSpec f;
    f.name = "MainWindow";
    f.title = "岚梭 1.0";
    f.x = 50;
    f.y = 50;
    f.width = 438;
    f.height = 357;
    // The status labels start with the F8 texts, and MainWindow replaces the clicker and recorder
    // ones when the window is created. The hotkey label's x of -100 places it left of the page's
    // origin. The interval box lies inside the hint label's area.
    f.controls = {
        {.name = kTab, .kind = ControlKind::kTab, .x = 0, .y = 0, .width = 432, .height = 328,
         .items = {"连点器", "录制软件", "岚梭"}},
        {.name = kLogo, .kind = ControlKind::kPicture, .parent = kTab, .page = kClickerPage,
         .x = 30, .y = 28, .width = 370, .height = 195},
        {.name = kIntervalHint, .kind = ControlKind::kTransparentLabel, .parent = kTab,
         .page = kClickerPage, .x = 8, .y = 229, .width = 416, .height = 48,
         .text = "点击间隔：            0.1秒=每秒300下更改数值越大点击速度越慢",
         .colour = ui::kRed},
        {.name = kIntervalBox, .kind = ControlKind::kEdit, .parent = kTab, .page = kClickerPage,
         .x = 70, .y = 244, .width = 80, .height = 20, .text = "0.1"},
        {.name = kClickerStatus, .kind = ControlKind::kTransparentLabel, .parent = kTab,
         .page = kClickerPage, .x = 84, .y = 273, .width = 236, .height = 24,
         .text = kClickerIdle, .colour = ui::kDarkGreen},
        {.name = kRecordingsList, .kind = ControlKind::kCheckList, .parent = kTab,
         .page = kRecorderPage, .x = 2, .y = 25, .width = 429, .height = 272, .items = columns,
         .widths = widths},
        {.name = kRecorderStatus, .kind = ControlKind::kTransparentLabel, .parent = kTab,
         .page = kRecorderPage, .x = 7, .y = 299, .width = 330, .height = 24,
         .text = kRecorderIdle, .colour = ui::kDarkGreen},
        {.name = kFollowWindow, .kind = ControlKind::kCheckBox, .parent = kTab,
         .page = kRecorderPage, .x = 340, .y = 301, .width = 88, .height = 20,
         .text = kFollowWindowText},
        {.name = kHotkeyLabel, .kind = ControlKind::kLabel, .parent = kTab,
         .page = kRecorderPage, .x = -100, .y = 208, .width = 80, .height = 24, .text = "0"},
        {.name = kMacrosList, .kind = ControlKind::kCheckList, .parent = kTab,
         .page = kMacroPage, .x = 2, .y = 25, .width = 429, .height = 272, .items = columns,
         .widths = widths},
        {.name = kMacroStatus, .kind = ControlKind::kTransparentLabel, .parent = kTab,
         .page = kMacroPage, .x = 7, .y = 299, .width = 417, .height = 24, .text = kMacroNone,
         .colour = ui::kDarkGreen},
    };
    // The underscore entries sit between the items. MainWindow::OnMenuItem matches none of them,
    // so choosing one does nothing. kSettingsItem is in both menus and is handled the same from
    // either.
    f.menus = {
        {kRecordingMenu, {kDeleteRecordingItem, "_______", kSettingsItem}},
        {kMacroMenu,
         {kImportMacroItem, "_______", kExportMacroItem, "_______", kCreateMacroItem, "_______",
          kEditMacroItem, "_______", kDeleteMacroItem, "_______", kRefreshMacrosItem, "_______",
          kSettingsItem}},
    };
    return f;
  }();
  return form;
}

}  // namespace lansuo::app
