/*
 * Names the main window's controls, tab pages, menu items and user-facing texts, so the form spec,
 * the window code and the messages refer to one constant instead of repeating literals. Control
 * names are the keys the form declares and that window calls such as Text, SetText and PopupMenu
 * look up, so a name changed here must still match the spec in main_form.cpp. Status texts are
 * compared byte for byte, so changing one changes which state a page is read to be in.
 */
#pragma once

#include "ui/form.h"

namespace lansuo::app {

// Control names of the main window.
inline constexpr const char* kTab = "高级选择夹1";
inline constexpr const char* kLogo = "图片框1";
inline constexpr const char* kIntervalHint = "透明标签3";
inline constexpr const char* kIntervalBox = "编辑框1";
inline constexpr const char* kClickerStatus = "透明标签4";
inline constexpr const char* kRecordingsList = "超级列表框1";
inline constexpr const char* kRecorderStatus = "透明标签1";
inline constexpr const char* kHotkeyLabel = "标签1";
inline constexpr const char* kMacrosList = "超级列表框2";
inline constexpr const char* kMacroStatus = "透明标签2";
inline constexpr const char* kFollowWindow = "选择框1";

// Pages of the tab control.
inline constexpr int kClickerPage = 0;
// Page indices follow the order of the tab's items in MainForm (连点器, 录制软件, 岚梭). Reordering those
// items needs these changed too, because MainWindow::UpdateTray switches on them.
inline constexpr int kRecorderPage = 1;
inline constexpr int kMacroPage = 2;

// Popup menus and their items.
inline constexpr const char* kRecordingMenu = "录制菜单";
inline constexpr const char* kMacroMenu = "宏菜单";
inline constexpr const char* kDeleteRecordingItem = "删除脚本";
inline constexpr const char* kCreateMacroItem = "创建宏";
inline constexpr const char* kEditMacroItem = "编辑宏";
inline constexpr const char* kDeleteMacroItem = "删除宏";
inline constexpr const char* kRefreshMacrosItem = "刷新宏列表";
inline constexpr const char* kImportMacroItem = "导入宏";
inline constexpr const char* kExportMacroItem = "导出宏";

// Anchored replay ("跟随窗口") and what it says when a press cannot be matched.
inline constexpr const char* kFollowWindowText = "跟随窗口";
// AnchorMissMessage joins these pieces in order: the recording after kAnchorMissed, a newline,
// then the press number and the wait in seconds between the press, wait and seconds pieces. When
// there is a nearest match, it adds x, y, the share and "%". Each piece therefore carries its own
// spacing and punctuation.
inline constexpr const char* kAnchorMissed = "跟随窗口：找不到要点击的位置，回放已停止，没有盲目点击。录制脚本：";
inline constexpr const char* kAnchorMissedPress = "第 ";
inline constexpr const char* kAnchorMissedWait = " 次按键的位置在 ";
inline constexpr const char* kAnchorMissedSeconds = " 秒内没有出现。";
inline constexpr const char* kAnchorNearest = "最接近的位置：";
inline constexpr const char* kAnchorNearestShare = "，相似 ";

// Moving a macro between machines as one zip file.
inline constexpr const char* kMacroArchiveFilter = "岚梭宏(*.zip)";
inline constexpr const char* kSelectMacroToExport = "请勾选或选中需要导出的宏！";
inline constexpr const char* kExportFailed = "导出失败：";
inline constexpr const char* kExported = "宏已导出到：";
inline constexpr const char* kExportLeftOut = "未导出链接或特殊文件：";
inline constexpr const char* kExportMissingRecordings = "未导出宏回放的录制脚本（不在 ";
inline constexpr const char* kExporting = "正在导出宏… ";
inline constexpr const char* kImporting = "正在导入宏… ";
inline constexpr const char* kExportCancelled = "已取消导出，未写入文件：";
inline constexpr const char* kImportCancelled = "已取消导入，未写入任何文件：";
// The hotkey does cancel. MainWindow::OnHotkey cancels a running export or import before the
// dispatcher is reached.
inline constexpr const char* kArchiveBusy = "正在导出或导入宏，请等它结束（或按热键取消）。";
inline constexpr const char* kRecordingImportedAs = "同名的录制脚本已存在，宏回放的录制脚本改名为：";
inline constexpr const char* kImportFailed = "导入失败：";
inline constexpr const char* kImportedAs = "同名的宏已存在，导入的宏改名为：";

// Status texts: each page's state, compared byte for byte. These are the
// texts for F8; status_texts.h makes them for the key in use.
inline constexpr const char* kClickerIdle = "热键 F8 启动连点器";
inline constexpr const char* kClickerRunning = "热键 F8 停止连点器";
inline constexpr const char* kRecorderIdle = "热键 F8 开始录制";
inline constexpr const char* kRecorderRecording = "热键 F8 停止录制";
inline constexpr const char* kRecorderReady = "热键 F8 开始执行";
inline constexpr const char* kRecorderReplaying = "热键 F8 停止执行";
// Unlike the clicker and recorder texts, the macro page's starting text is not rewritten when the
// window is created.
inline constexpr const char* kMacroNone = "未勾选鼠标宏";
inline constexpr const char* kMacroReady = "热键 F8 执行选中岚梭";
inline constexpr const char* kMacroRunning = "热键 F8 停止选中岚梭";

// Messages.
inline constexpr const char* kConfirmDelete = "请谨慎操作删除后无法恢复，是否确定需要删除？";
inline constexpr const char* kSelectMacroToEdit = "请选中需要编辑的宏文件！";
inline constexpr const char* kDisclaimerTitle = "请认真观看后点击确认";
// Defined in main_form.cpp, unlike the inline constants here.
extern const char* const kDisclaimerText;
inline constexpr const char* kRecordingWriteFailed = "录制脚本保存失败：";
inline constexpr const char* kRecordingFolderUnwritable = "录制脚本无法保存到：";
inline constexpr const char* kRecordingHooksFailed = "无法监视键盘和鼠标的输入，录制没有开始。";
inline constexpr const char* kRecordAnyway = "仍要开始录制吗？录制结束后可另存到其他位置。";
inline constexpr const char* kSaveTakeElsewhere = "这段录制尚未保存，是否另存到其他位置？";
inline constexpr const char* kSaveTakeTitle = "另存录制脚本";
inline constexpr const char* kSaveTakeFilter = "录制脚本(*.l)";
inline constexpr const char* kScriptUnreadable = "无法读取脚本：";
inline constexpr const char* kDeleteFailed = "删除失败：";
inline constexpr const char* kDataFolderFailed = "无法创建数据文件夹：";
// These three hotkey messages name F8 as well. MainWindow shows the versions in state_.texts, made
// for the key in use, not these directly.
inline constexpr const char* kHotkeyTaken =
    "热键 F8 已被其他程序占用，按 F8 不会有反应。可用 --hotkey 选择其他按键。";
inline constexpr const char* kHotkeyMissing =
    "键盘上没有热键 F8 的按键（键盘布局里没有这个键）。可用 --hotkey 选择其他按键。";
inline constexpr const char* kHotkeyUnavailable = "热键 F8 无法注册，按 F8 不会有反应。";

// The project's web page, opened by the logo.
inline constexpr const char* kHomePage = "https://lansuo.example/";

// The main window, declared once.
const ui::FormSpec& MainForm();

}  // namespace lansuo::app
