/*
 * Describes the macro editor window as data: a three-column command list on the left, a kind
 * selector above four settings panels on the right, a save button and a one-item row menu. The
 * four panels share one spot at x 412, y 27, and only the replay panel starts visible, so showing
 * another kind means hiding the panel that is shown. A control with a parent is placed inside that
 * panel. The spec is built on the first call and shared afterwards.
 */
#include "editor/editor_form.h"

namespace lansuo::editor {

// A function-local static filled by an immediately called lambda. C++ initializes it once, even
// with concurrent first calls, and the returned reference stays valid for the rest of the program.
const ui::FormSpec& MacroEditorForm() {
  using ui::ControlKind;
  // The lambda fills a local spec and returns it, so the static can be const from the moment it
  // exists.
  static const ui::FormSpec form = [] {
    ui::FormSpec f;
    f.name = "MacroEditorWindow";
    // The title is left empty.
    f.title = "";
    // The width of 586 holds the list (x 0 to 410), the panels (412 to 577) and the kind selector,
    // which reaches 579.
    f.width = 586;
    f.height = 472;
    // Child positions are relative to their panel: the accuracy box at (107, 121) sits at (519,
    // 148) in the window. digits_only is set on every count and time box but not on the accuracy
    // box, whose text AccuracyField reads as a decimal. The replay and loop counts start at "0",
    // the find loop count and wait at "1", and accuracy at "100". The column widths 50+110+230 =
    // 390 fit the list's 410. The tallest panel, find, ends at 27+312 = 339, above the save button
    // at y 408.
    f.controls = {
        {.name = kCommandList, .kind = ControlKind::kList, .x = 0, .y = 0, .width = 410,
         .height = 440, .items = {"行号", "功能名", "参数"}, .widths = {50, 110, 230}},
        {.name = kKindSelector, .kind = ControlKind::kCombo, .x = 412, .y = 0, .width = 167,
         .height = 20, .items = {kReplayKind, kWaitKind, kFindKind, kLoopKind}},

        // Replay a recording.
        {.name = kReplayPanel, .kind = ControlKind::kGroup, .x = 412, .y = 27, .width = 165,
         .height = 176, .text = "鼠标回放-功能设置"},
        {.name = "replay_captions", .kind = ControlKind::kLabel, .parent = kReplayPanel, .x = 7,
         .y = 25, .width = 154, .height = 87,
         .text = "宏选择：\r\n\r\n循环次数：\r\n\r\n等待时间：             秒\r\n\r\n"
                 "随机时间：             秒"},
        {.name = kReplayRecording, .kind = ControlKind::kCombo, .parent = kReplayPanel, .x = 51,
         .y = 22, .width = 109, .height = 20},
        {.name = kReplayLoopCount, .kind = ControlKind::kEdit, .parent = kReplayPanel, .x = 62,
         .y = 47, .width = 97, .height = 20, .text = "0", .digits_only = true},
        {.name = kReplayWait, .kind = ControlKind::kEdit, .parent = kReplayPanel, .x = 62,
         .y = 70, .width = 80, .height = 20, .text = "0", .digits_only = true},
        {.name = kReplayRandom, .kind = ControlKind::kEdit, .parent = kReplayPanel, .x = 62,
         .y = 94, .width = 80, .height = 20, .text = "0", .digits_only = true},
        {.name = kReplayAppend, .kind = ControlKind::kButton, .parent = kReplayPanel, .x = 80,
         .y = 119, .width = 80, .height = 24, .text = "加入代码"},
        {.name = kReplayInsert, .kind = ControlKind::kButton, .parent = kReplayPanel, .x = 80,
         .y = 147, .width = 80, .height = 24, .text = "插入代码"},

        // Wait.
        {.name = kWaitPanel, .kind = ControlKind::kGroup, .x = 412, .y = 27, .width = 165,
         .height = 136, .text = "等待-功能设置", .visible = false},
        {.name = "wait_captions", .kind = ControlKind::kLabel, .parent = kWaitPanel, .x = 8,
         .y = 24, .width = 152, .height = 48,
         .text = "等待时间：             秒\r\n\r\n随机时间：             秒"},
        {.name = kWaitTime, .kind = ControlKind::kEdit, .parent = kWaitPanel, .x = 65, .y = 22,
         .width = 80, .height = 20, .text = "0", .digits_only = true},
        {.name = kWaitRandom, .kind = ControlKind::kEdit, .parent = kWaitPanel, .x = 65,
         .y = 46, .width = 80, .height = 20, .text = "0", .digits_only = true},
        {.name = kWaitAppend, .kind = ControlKind::kButton, .parent = kWaitPanel, .x = 80,
         .y = 78, .width = 80, .height = 24, .text = "加入代码"},
        {.name = kWaitInsert, .kind = ControlKind::kButton, .parent = kWaitPanel, .x = 80,
         .y = 106, .width = 80, .height = 24, .text = "插入代码"},

        // Find a picture.
        {.name = kFindPanel, .kind = ControlKind::kGroup, .x = 412, .y = 27, .width = 165,
         .height = 312, .text = "找图-功能设置", .visible = false},
        {.name = kFindPicture, .kind = ControlKind::kPicture, .parent = kFindPanel, .x = 3,
         .y = 16, .width = 120, .height = 98},
        {.name = kFindTest, .kind = ControlKind::kButton, .parent = kFindPanel, .x = 126,
         .y = 15, .width = 35, .height = 24, .text = "测试"},
        {.name = kFindLoad, .kind = ControlKind::kButton, .parent = kFindPanel, .x = 126,
         .y = 59, .width = 35, .height = 24, .text = "加入"},
        {.name = kFindClear, .kind = ControlKind::kButton, .parent = kFindPanel, .x = 126,
         .y = 90, .width = 35, .height = 24, .text = "清除"},
        {.name = "find_captions", .kind = ControlKind::kLabel, .parent = kFindPanel, .x = 4,
         .y = 123, .width = 158, .height = 85,
         .text = "精确度大于百分之：\r\n\r\n循环次数：\r\n\r\n等待时间：              秒\r\n\r\n"
                 "后续操作："},
        {.name = kFindAccuracy, .kind = ControlKind::kEdit, .parent = kFindPanel, .x = 107,
         .y = 121, .width = 48, .height = 20, .text = "100"},
        {.name = kFindLoopCount, .kind = ControlKind::kEdit, .parent = kFindPanel, .x = 60,
         .y = 144, .width = 95, .height = 20, .text = "1", .digits_only = true},
        {.name = kFindWait, .kind = ControlKind::kEdit, .parent = kFindPanel, .x = 60,
         .y = 168, .width = 87, .height = 20, .text = "1", .digits_only = true},
        {.name = kFindAction, .kind = ControlKind::kCombo, .parent = kFindPanel, .x = 60,
         .y = 192, .width = 100, .height = 20, .items = {"点击", "双击", "鼠标移动到"}},
        {.name = kFindUntilFound, .kind = ControlKind::kCheckBox, .parent = kFindPanel,
         .x = 39, .y = 223, .width = 93, .height = 24, .text = "直至找到为止"},
        // Looks at every scale from 50 % to 200 % of the picture's size; left of
        // the append button, so that the panel keeps its size.
        {.name = kFindAnyScaleBox, .kind = ControlKind::kCheckBox, .parent = kFindPanel,
         .x = 4, .y = 253, .width = 74, .height = 24, .text = "任意缩放"},
        {.name = kFindAppend, .kind = ControlKind::kButton, .parent = kFindPanel, .x = 80,
         .y = 253, .width = 80, .height = 24, .text = "加入代码"},
        {.name = kFindInsert, .kind = ControlKind::kButton, .parent = kFindPanel, .x = 80,
         .y = 282, .width = 80, .height = 24, .text = "插入代码"},

        // Loop.
        {.name = kLoopPanel, .kind = ControlKind::kGroup, .x = 412, .y = 27, .width = 165,
         .height = 112, .text = "循环-功能设置", .visible = false},
        {.name = "loop_caption", .kind = ControlKind::kLabel, .parent = kLoopPanel, .x = 11,
         .y = 24, .width = 64, .height = 24, .text = "循环次数："},
        {.name = kLoopCount, .kind = ControlKind::kEdit, .parent = kLoopPanel, .x = 70, .y = 22,
         .width = 90, .height = 20, .text = "0", .digits_only = true},
        {.name = kLoopAppend, .kind = ControlKind::kButton, .parent = kLoopPanel, .x = 80,
         .y = 53, .width = 80, .height = 24, .text = "加入代码"},
        {.name = kLoopInsert, .kind = ControlKind::kButton, .parent = kLoopPanel, .x = 80,
         .y = 82, .width = 80, .height = 24, .text = "插入代码"},

        {.name = kSaveButton, .kind = ControlKind::kButton, .x = 494, .y = 408, .width = 80,
         .height = 32, .text = "保存并退出"},
    };
    // The form's only menu, with a single item. Any further row action would need another item
    // here.
    f.menus = {{kRowMenu, {kDeleteRowItem}}};
    return f;
  }();
  // Every caller gets the same instance.
  return form;
}

}  // namespace lansuo::editor
