#pragma once

#include "app/app_state.h"
#include "ui/toolkit.h"

namespace lansuo::app {

// The settings window "设置": the replay speed, the jitter of waits and
// presses, the clicker's choices and "用户接管时停止". OK checks every value
// and remembers them all at once in settings.ini (and in `state`), or says
// what is wrong and keeps the window open; cancel (or closing the window)
// changes nothing.
inline constexpr const char* kSettingsItem = "设置";
inline constexpr const char* kSettingsTitle = "设置";

// Control names.
inline constexpr const char* kSpeedBox = "回放速度";
inline constexpr const char* kInstantBox = "瞬间";
inline constexpr const char* kJitterWaitBox = "等待随机";
inline constexpr const char* kJitterPixelsBox = "位置随机";
inline constexpr const char* kButtonCombo = "连点按键";
inline constexpr const char* kClickCombo = "单击双击";
inline constexpr const char* kFixedPointBox = "固定位置";
inline constexpr const char* kPointXBox = "位置X";
inline constexpr const char* kPointYBox = "位置Y";
inline constexpr const char* kCountBox = "点击次数";
inline constexpr const char* kHoldBox = "按住时间";
inline constexpr const char* kStopOnUserInputBox = "用户接管时停止";
inline constexpr const char* kSettingsOk = "确定按钮";
inline constexpr const char* kSettingsCancel = "取消按钮";

// What OK says of a value it cannot take.
inline constexpr const char* kBadSpeed = "回放速度应为 0.1 到 10 之间的数（最多三位小数），或勾选“瞬间”。";
inline constexpr const char* kBadJitterWait = "等待随机应为 0 到 100 之间的整数（百分比）。";
inline constexpr const char* kBadJitterPixels = "位置随机应为 0 到 100 之间的整数（像素）。";
inline constexpr const char* kBadPoint = "固定位置的 X 和 Y 应为不小于 0 的整数。";
inline constexpr const char* kBadCount = "点击次数应为 0 到 999999999 之间的整数（0 表示直到按热键）。";
inline constexpr const char* kBadHold = "按住时间应为 0 到 10000 之间的整数（毫秒）。";
inline constexpr const char* kSettingsSaveFailed = "设置保存失败：";
inline constexpr const char* kSettingsUnreadable = "设置文件无法读取，设置没有保存：";

const ui::FormSpec& SettingsForm();

// Opens the window, modal over `owner`; returns when it has closed.
void OpenSettingsWindow(ui::Toolkit& toolkit, ui::Window* owner, AppState& state);

}  // namespace lansuo::app
