/*
 * Builds the settings form, shows the current choices in it, and on OK reads, checks and saves
 * them. OpenSettingsWindow opens the form modal. On creation Show fills every control from
 * state.choices. OK goes through ReadWindow, which parses every box and keeps the message of the
 * first bad one; OnOk then compares the result with state.choices and saves through
 * RememberChoices only when something changed. state.choices is updated only after a successful
 * save, so the state and the file agree; cancel closes the window and touches neither.
 */
#include "app/settings_window.h"

#include <optional>
#include <string>

#include "app/run_choices.h"
#include "base/files.h"
#include "base/settings.h"

namespace lansuo::app {
namespace {

// The combo items and kButtons are in the same order: combo index i means kButtons[i].
constexpr const char* kButtonItems[] = {"左键", "右键", "中键"};
constexpr ClickButton kButtons[] = {ClickButton::kLeft, ClickButton::kRight, ClickButton::kMiddle};

int ButtonIndex(ClickButton button) {
  for (int i = 0; i < 3; ++i) {
    if (kButtons[i] == button) return i;
  }
  // A button missing from the table shows as the first item, the left button.
  return 0;
}

void Show(ui::Window& window, const RunChoices& choices) {
  const bool instant = choices.timing.speed == kInstantSpeed;
  // While "instant" is ticked the speed box shows "1", so unticking it leaves a speed that parses.
  window.SetText(kSpeedBox, instant ? "1" : SpeedText(choices.timing.speed));
  window.SetChecked(kInstantBox, instant);
  window.SetText(kJitterWaitBox, std::to_string(choices.timing.jitter_wait_percent));
  window.SetText(kJitterPixelsBox, std::to_string(choices.timing.jitter_pixels));
  window.SetSelectedItem(kButtonCombo, ButtonIndex(choices.clicker.button));
  window.SetSelectedItem(kClickCombo, choices.clicker.double_click ? 1 : 0);
  window.SetChecked(kFixedPointBox, choices.clicker.at.has_value());
  // Without a fixed point the X and Y boxes show "0".
  window.SetText(kPointXBox, choices.clicker.at ? std::to_string(choices.clicker.at->x) : "0");
  window.SetText(kPointYBox, choices.clicker.at ? std::to_string(choices.clicker.at->y) : "0");
  window.SetText(kCountBox, std::to_string(choices.clicker.count));
  window.SetText(kHoldBox, std::to_string(choices.clicker.hold_ms));
  window.SetChecked(kStopOnUserInputBox, choices.stop_on_user_input);
}

// The choices as the window shows them, or the message of the first value
// that cannot be taken.
struct Read {
  RunChoices choices;
  const char* wrong = nullptr;
};

Read ReadWindow(ui::Window& window) {
  Read read;
  RunChoices& c = read.choices;
  // The instant tick wins over whatever the speed box says.
  if (window.Checked(kInstantBox)) {
    c.timing.speed = kInstantSpeed;
  } else if (auto speed = ParseSpeed(window.Text(kSpeedBox)); speed && *speed != kInstantSpeed) {
    c.timing.speed = *speed;
  } else {
    read.wrong = kBadSpeed;
    // Returns at once: no other box is checked, so the message is the speed's.
    return read;
  }
  // Parses a box as a whole number from 0 to `high`; only the first failing box sets the message,
  // so the user hears of the boxes in the order they are read.
  auto whole = [&](const char* box, int32_t high, const char* wrong) -> std::optional<int32_t> {
    auto value = ParseWholeInRange(window.Text(box), 0, high);
    if (!value && !read.wrong) read.wrong = wrong;
    return value;
  };
  const auto wait = whole(kJitterWaitBox, kMaxJitterWaitPercent, kBadJitterWait);
  const auto pixels = whole(kJitterPixelsBox, kMaxJitterPixels, kBadJitterPixels);
  std::optional<int32_t> x, y;
  // X and Y are read only when the fixed point is ticked, so bad text in them counts for nothing
  // otherwise.
  if (window.Checked(kFixedPointBox)) {
    // INT32_MAX as the limit accepts any non-negative 32-bit value.
    x = whole(kPointXBox, INT32_MAX, kBadPoint);
    y = whole(kPointYBox, INT32_MAX, kBadPoint);
  }
  const auto count = whole(kCountBox, kMaxClickCount, kBadCount);
  const auto hold = whole(kHoldBox, kMaxClickHoldMs, kBadHold);
  // Beyond this point every optional that is used holds a value, since any empty one would have
  // set `wrong`.
  if (read.wrong) return read;
  c.timing.jitter_wait_percent = *wait;
  c.timing.jitter_pixels = *pixels;
  const int button = window.SelectedItem(kButtonCombo);
  // A selection outside the three items (e.g. -1 for none) falls back to the left button.
  c.clicker.button = button >= 0 && button < 3 ? kButtons[button] : ClickButton::kLeft;
  c.clicker.double_click = window.SelectedItem(kClickCombo) == 1;
  // Both hold values only when the fixed point is ticked and both parsed; otherwise `at` stays
  // empty, which is written as the pointer word.
  if (x && y) c.clicker.at = ClickPoint{*x, *y};
  // The count was checked to be at least 0, so the cast keeps its value.
  c.clicker.count = static_cast<uint64_t>(*count);
  c.clicker.hold_ms = *hold;
  c.stop_on_user_input = window.Checked(kStopOnUserInputBox);
  return read;
}

void OnOk(ui::Window& window, AppState& state) {
  const Read read = ReadWindow(window);
  if (read.wrong) {
    window.ShowMessage(read.wrong, ui::kMessageOk | ui::kMessageErrorIcon);
    return;
  }
  // Nothing changed, so the file is not rewritten; RunChoices' == compares every field but the
  // timing seed.
  if (read.choices == state.choices) {
    window.Close();  // nothing changed: the file stays as it is
    return;
  }
  const ChoicesSaved saved = RememberChoices(state.data_root, read.choices);
  if (!saved) {
    const std::string path = SettingsPath(state.data_root);
    // An empty problem means the file was read but the write failed; otherwise the file could not
    // be read as settings and was left as it is.
    window.ShowMessage(saved.problem.empty()
                           ? kSettingsSaveFailed + path + "（" +
                                 ReasonTextChinese(saved.result.error) + "）"
                           : kSettingsUnreadable + saved.problem,
                       ui::kMessageOk | ui::kMessageErrorIcon);
    return;
  }
  // Set only after the save, so state and file agree; on failure the return above keeps the window
  // open for another try.
  state.choices = read.choices;
  window.Close();
}

}  // namespace

const ui::FormSpec& SettingsForm() {
  using ui::ControlKind;
  // Built once, on the first call, and reused by every opening.
  static const ui::FormSpec form = [] {
    ui::FormSpec f;
    f.name = "SettingsWindow";
    f.title = kSettingsTitle;
    f.width = 366;
    f.height = 366;
    const char* replay = "回放分组";
    const char* clicker = "连点器分组";
    int labels = 0;
    // Labels get generated names from a running count, e.g. "设置标签1", "设置标签2", in the order they
    // are listed.
    auto label = [&labels](const char* parent, int x, int y, int width, const char* text) {
      return ui::ControlSpec{.name = "设置标签" + std::to_string(++labels), .parent = parent,
                             .x = x, .y = y, .width = width, .height = 20, .text = text};
    };
    // The speed box is not digits-only, because a speed can have decimals.
    auto edit = [](const char* name, const char* parent, int x, int y, int width, bool digits) {
      return ui::ControlSpec{.name = name, .kind = ControlKind::kEdit, .parent = parent, .x = x,
                             .y = y, .width = width, .height = 22, .digits_only = digits};
    };
    auto check = [](const char* name, const char* parent, int x, int y, int width,
                    const char* text) {
      return ui::ControlSpec{.name = name, .kind = ControlKind::kCheckBox, .parent = parent,
                             .x = x, .y = y, .width = width, .height = 22, .text = text};
    };
    // The stop box has no parent group and sits below both groups.
    f.controls = {
        {.name = replay, .kind = ControlKind::kGroup, .x = 8, .y = 6, .width = 344, .height = 104,
         .text = "回放与随机"},
        label(replay, 10, 22, 170, "回放速度（0.1～10 倍）："),
        edit(kSpeedBox, replay, 180, 20, 60, false),
        check(kInstantBox, replay, 248, 20, 90, "瞬间"),
        label(replay, 10, 48, 170, "等待随机 ±（0～100%）："),
        edit(kJitterWaitBox, replay, 180, 46, 60, true),
        label(replay, 10, 74, 170, "位置随机 ±（0～100 像素）："),
        edit(kJitterPixelsBox, replay, 180, 72, 60, true),
        {.name = clicker, .kind = ControlKind::kGroup, .x = 8, .y = 116, .width = 344,
         .height = 138, .text = "连点器"},
        label(clicker, 10, 22, 50, "按键："),
        {.name = kButtonCombo, .kind = ControlKind::kCombo, .parent = clicker, .x = 60, .y = 20,
         .width = 80, .height = 22, .items = {kButtonItems[0], kButtonItems[1], kButtonItems[2]}},
        label(clicker, 170, 22, 50, "点击："),
        {.name = kClickCombo, .kind = ControlKind::kCombo, .parent = clicker, .x = 220, .y = 20,
         .width = 80, .height = 22, .items = {"单击", "双击"}},
        check(kFixedPointBox, clicker, 10, 50, 84, "固定位置"),
        label(clicker, 100, 52, 20, "X："),
        edit(kPointXBox, clicker, 120, 50, 60, true),
        label(clicker, 190, 52, 20, "Y："),
        edit(kPointYBox, clicker, 210, 50, 60, true),
        label(clicker, 10, 80, 190, "点击次数（0 = 直到按热键）："),
        edit(kCountBox, clicker, 200, 78, 90, true),
        label(clicker, 10, 108, 190, "按住时间（毫秒）："),
        edit(kHoldBox, clicker, 200, 106, 90, true),
        check(kStopOnUserInputBox, "", 16, 262, 200, "用户接管时停止"),
        {.name = kSettingsOk, .kind = ControlKind::kButton, .x = 172, .y = 296, .width = 80,
         .height = 28, .text = "确定"},
        {.name = kSettingsCancel, .kind = ControlKind::kButton, .x = 266, .y = 296, .width = 80,
         .height = 28, .text = "取消"},
    };
    return f;
  }();
  return form;
}

void OpenSettingsWindow(ui::Toolkit& toolkit, ui::Window* owner, AppState& state) {
  toolkit.OpenWindow(
      SettingsForm(),
      [&state](ui::Window& window, const ui::Event& event) {
        // The controls are filled on creation, from the choices in effect.
        if (event.type == ui::EventType::kCreated) {
          Show(window, state.choices);
        } else if (event.type == ui::EventType::kClicked && event.control == kSettingsOk) {
          OnOk(window, state);
        } else if (event.type == ui::EventType::kClicked && event.control == kSettingsCancel) {
          // Cancel closes without reading any control.
          window.Close();
        }
      },
      owner, true);
}

}  // namespace lansuo::app
