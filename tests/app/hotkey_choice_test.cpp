// The window with a key other than F8: the status texts name it, the
// dispatcher follows them, and a taken key is named with the way out.
#include <gtest/gtest.h>

#include "app/status_texts.h"
#include "app_fixture.h"

namespace lansuo::app {
namespace {

using testing::AppFixture;

// With F8, every text that StatusTextsFor builds must equal the form's own constant, so the two
// cannot drift apart. With another key, the key's name takes F8's place. In the taken message for
// "Ctrl+Alt+F9", the name fills both places where F8 stood.
TEST(StatusTexts, F8GivesTheFormsTextsAndAnotherKeyIsNamedWhereF8Was) {
  const StatusTexts f8 = StatusTextsFor("F8");
  const std::pair<std::string, const char*> same[] = {
      {f8.clicker_idle, kClickerIdle},       {f8.clicker_running, kClickerRunning},
      {f8.recorder_idle, kRecorderIdle},     {f8.recorder_recording, kRecorderRecording},
      {f8.recorder_ready, kRecorderReady},   {f8.recorder_replaying, kRecorderReplaying},
      {f8.macro_ready, kMacroReady},         {f8.macro_running, kMacroRunning},
      {f8.hotkey_taken, kHotkeyTaken},       {f8.hotkey_missing, kHotkeyMissing},
      {f8.hotkey_unavailable, kHotkeyUnavailable},
  };
  for (const auto& [made, text] : same) EXPECT_EQ(made, text);

  const StatusTexts chord = StatusTextsFor("Ctrl+Alt+F9");
  EXPECT_EQ(chord.clicker_idle, "热键 Ctrl+Alt+F9 启动连点器");
  EXPECT_EQ(chord.recorder_replaying, "热键 Ctrl+Alt+F9 停止执行");
  EXPECT_EQ(chord.macro_running, "热键 Ctrl+Alt+F9 停止选中岚梭");
  EXPECT_EQ(chord.hotkey_taken,
            "热键 Ctrl+Alt+F9 已被其他程序占用，按 Ctrl+Alt+F9 不会有反应。"
            "可用 --hotkey 选择其他按键。");
}

TEST(HotkeyChoice, F9RegistersAndEveryPageSaysAndFollowsF9) {
  AppFixture app;
  app.AddRecording("0000000000000.l");  // row 0, before the take the fixture writes
  app.AddMacro("M0");
  // The key is chosen before Open, so both the registration and the status texts use F9.
  app.state.UseHotkey(*ParseHotkey("F9"));
  app.Open();
  auto& w = *app.window;
  // The fake registration was asked for F9, not F8.
  EXPECT_EQ(app.hotkey.key, *ParseHotkey("F9"));
  EXPECT_EQ(w.Text(kClickerStatus), "热键 F9 启动连点器");
  EXPECT_EQ(w.Text(kRecorderStatus), "热键 F9 开始录制");
  // With no macro ticked the macro page shows kMacroNone, which names no key.
  EXPECT_EQ(w.Text(kMacroStatus), kMacroNone);

  w.SetCurrentPage(kTab, kClickerPage);
  // PressF8 fires the registered key, here F9. Each press moves the current page from idle to
  // running or back.
  app.PressF8();
  EXPECT_EQ(w.Text(kClickerStatus), "热键 F9 停止连点器");
  app.PressF8();
  EXPECT_EQ(w.Text(kClickerStatus), "热键 F9 启动连点器");

  w.SetCurrentPage(kTab, kRecorderPage);
  app.PressF8();
  EXPECT_EQ(w.Text(kRecorderStatus), "热键 F9 停止录制");
  app.PressF8();
  EXPECT_EQ(w.Text(kRecorderStatus), "热键 F9 开始录制");
  // Ticking a recording switches the page from recording to replay, and the text follows.
  w.UserToggleCheck(kRecordingsList, 0);
  EXPECT_EQ(w.Text(kRecorderStatus), "热键 F9 开始执行");
  app.PressF8();
  EXPECT_EQ(w.Text(kRecorderStatus), "热键 F9 停止执行");
  app.PressF8();
  EXPECT_EQ(w.Text(kRecorderStatus), "热键 F9 开始执行");
  // Unticking returns the page to recording.
  w.UserToggleCheck(kRecordingsList, 0);
  EXPECT_EQ(w.Text(kRecorderStatus), "热键 F9 开始录制");

  w.SetCurrentPage(kTab, kMacroPage);
  w.UserToggleCheck(kMacrosList, 0);
  EXPECT_EQ(w.Text(kMacroStatus), "热键 F9 执行选中岚梭");
  app.PressF8();
  EXPECT_EQ(w.Text(kMacroStatus), "热键 F9 停止选中岚梭");
  app.PressF8();
  EXPECT_EQ(w.Text(kMacroStatus), "热键 F9 执行选中岚梭");
  // app.main is reset before app.started is compared with the list of every run the presses
  // started.
  app.main.reset();
  // "clicker 0", then one record and its stop, then the replay of the ticked row-0 recording, then
  // macro M0.
  EXPECT_EQ(app.started, (std::vector<std::string>{"clicker 0", "record", "stop record",
                                                   "replay 0000000000000.l", "macro M0"}));
}

// The dispatcher chooses its action from the status text. With Pause registered, the F8 idle text
// matches none of Pause's texts, so the press starts nothing and makes no beep.
TEST(HotkeyChoice, TheF8TextsAreNoStateForAnotherKey) {
  AppFixture app;
  app.state.UseHotkey(*ParseHotkey("Pause"));
  app.Open();
  auto& w = *app.window;
  w.SetCurrentPage(kTab, kRecorderPage);
  w.SetText(kRecorderStatus, kRecorderIdle);
  w.log.clear();
  app.PressF8();
  EXPECT_EQ(w.Text(kRecorderStatus), kRecorderIdle);
  EXPECT_TRUE(app.started.empty());
  EXPECT_TRUE(app.beeper.beeps.empty());
}

// Each reason a key cannot be had is said as it is: a key the keyboard lacks
// is not "held by another program".
TEST(HotkeyChoice, AKeyThatCannotBeHadIsNamedWithWhy) {
  using Refusal = HotkeyRegistration::Refusal;
  // Each refusal has its own message. kNoSuchKey says the layout lacks the key instead of blaming
  // another program, and only kUnavailable leaves out the --hotkey hint.
  const std::pair<Refusal, const char*> cases[] = {
      {Refusal::kTaken,
       "热键 Ctrl+F12 已被其他程序占用，按 Ctrl+F12 不会有反应。可用 --hotkey 选择其他按键。"},
      {Refusal::kNoSuchKey,
       "键盘上没有热键 Ctrl+F12 的按键（键盘布局里没有这个键）。可用 --hotkey 选择其他按键。"},
      {Refusal::kUnavailable, "热键 Ctrl+F12 无法注册，按 Ctrl+F12 不会有反应。"},
  };
  // Each case uses a fresh fixture, so opening shows exactly one message.
  for (const auto& [refusal, text] : cases) {
    AppFixture app;
    app.hotkey.refusal = refusal;
    app.state.UseHotkey(*ParseHotkey("Ctrl+F12"));
    app.Open();
    ASSERT_EQ(app.window->messages.size(), 1u) << text;
    EXPECT_EQ(app.window->messages[0].text, text);
  }
}

}  // namespace
}  // namespace lansuo::app
