#pragma once

#include "ui/form.h"

namespace lansuo::editor {

// Control names of the macro editor. The panels are group boxes; their
// children are placed relative to them.
inline constexpr const char* kCommandList = "command_list";
inline constexpr const char* kKindSelector = "kind_selector";
inline constexpr const char* kSaveButton = "save_and_exit";

inline constexpr const char* kReplayPanel = "replay_panel";
inline constexpr const char* kReplayRecording = "replay_recording";
inline constexpr const char* kReplayLoopCount = "replay_loop_count";
inline constexpr const char* kReplayWait = "replay_wait";
inline constexpr const char* kReplayRandom = "replay_random";
inline constexpr const char* kReplayAppend = "replay_append";
inline constexpr const char* kReplayInsert = "replay_insert";

inline constexpr const char* kWaitPanel = "wait_panel";
inline constexpr const char* kWaitTime = "wait_time";
inline constexpr const char* kWaitRandom = "wait_random";
inline constexpr const char* kWaitAppend = "wait_append";
inline constexpr const char* kWaitInsert = "wait_insert";

inline constexpr const char* kFindPanel = "find_panel";
inline constexpr const char* kFindPicture = "find_picture";
inline constexpr const char* kFindTest = "find_test";
inline constexpr const char* kFindLoad = "find_load";
inline constexpr const char* kFindClear = "find_clear";
inline constexpr const char* kFindAccuracy = "find_accuracy";
inline constexpr const char* kFindLoopCount = "find_loop_count";
inline constexpr const char* kFindWait = "find_wait";
inline constexpr const char* kFindAction = "find_action";  // items in the order of FindAction
inline constexpr const char* kFindUntilFound = "find_until_found";
inline constexpr const char* kFindAnyScaleBox = "find_any_scale";
inline constexpr const char* kFindAppend = "find_append";
inline constexpr const char* kFindInsert = "find_insert";

inline constexpr const char* kLoopPanel = "loop_panel";
inline constexpr const char* kLoopCount = "loop_count";
inline constexpr const char* kLoopAppend = "loop_append";
inline constexpr const char* kLoopInsert = "loop_insert";

// The row menu and its one item.
inline constexpr const char* kRowMenu = "功能菜单";
inline constexpr const char* kDeleteRowItem = "删除当前代码";

// The command kinds: the name shown in the list (each kind's line code is in
// command_list.cpp).
inline constexpr const char* kReplayKind = "鼠标回放";
inline constexpr const char* kWaitKind = "等待";
inline constexpr const char* kFindKind = "找图";
inline constexpr const char* kLoopKind = "循环";

// The columns of the command list.
inline constexpr int kNumberColumn = 0;
inline constexpr int kKindColumn = 1;
inline constexpr int kParamsColumn = 2;

// Messages.
inline constexpr const char* kLoopCountTooSmall = "循环次数不可小于1";
inline constexpr const char* kAccuracyTooSmall = "查找图片精确度不可小于等百分之0";
inline constexpr const char* kPictureFound = "找到图片 - 图片坐标[";
inline constexpr const char* kPictureNotFound = "未能找到图片！";
inline constexpr const char* kChoosePictureTitle = "请选择需要加载的图片";
inline constexpr const char* kAllFilesFilter = "所有文件(*.*)";
// Followed by the path that could not be written.
inline constexpr const char* kSaveFailed = "岚梭脚本保存失败：";
inline constexpr const char* kPictureWriteFailed = "图片保存失败：";
inline constexpr const char* kPictureUnreadable = "无法读取图片：";
inline constexpr const char* kPictureUnsupported = "不支持的图片格式：";
// Followed by the name that cannot be used.
inline constexpr const char* kBadRecordingName = "该录制脚本的名称无法写入岚梭：";
inline constexpr const char* kBadMacroName = "该宏的名称无法作为文件夹名：";

// The initial texts of the boxes the handlers put back.
inline constexpr const char* kLoopCountReset = "1";
inline constexpr const char* kAccuracyReset = "100";

// The editor window, declared once.
const ui::FormSpec& MacroEditorForm();

}  // namespace lansuo::editor
