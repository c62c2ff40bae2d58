// The settings window "设置" on the fake toolkit: where it opens from, what
// OK keeps and refuses, and the clicker's end after its count.
#include "app/settings_window.h"

#include <gtest/gtest.h>

#include "app/main_form.h"
#include "app/run_choices.h"
#include "app/tray.h"
#include "app_fixture.h"
#include "base/files.h"
#include "base/settings.h"
#include "support/wait.h"

namespace lansuo::app {
namespace {

using testing::AppFixture;
using testing::FakeWindow;

// The fixture opens the main window when built. InSettings drives the modal "设置" dialog through
// on_modal while it is open.
struct SettingsApp : AppFixture {
  SettingsApp() { Open(); }

  // Opens "设置" from the recordings list's menu and acts in it.
  void InSettings(const std::function<void(FakeWindow&)>& act) {
    // The hook holds act by reference and is only valid during ChooseMenuItem. It is cleared right
    // after, so later dialogs are not driven by it.
    toolkit.on_modal = [&](FakeWindow& settings) {
      ASSERT_EQ(settings.form().title, "设置");
      act(settings);
    };
    window->ChooseMenuItem(kRecordingMenu, kSettingsItem);
    toolkit.on_modal = nullptr;
  }
  std::string SettingsFile() {
    std::string text;
    // The read is capped at kMaxSettingsFileBytes.
    ReadFileLimited(SettingsPath(state.data_root), text, kMaxSettingsFileBytes);
    return text;
  }
};

// Speed is kept in thousandths: 2500 shows as "2.5", and "0.5" later stores 500.
TEST(SettingsWindow, OpensFromTheTrayAndEveryListMenuShowingTheChoices) {
  SettingsApp app;
  app.state.choices.timing.speed = 2500;
  app.state.choices.clicker.at = ClickPoint{10, 20};
  app.state.choices.stop_on_user_input = true;
  std::vector<std::string> seen;
  app.toolkit.on_modal = [&](FakeWindow& settings) {
    seen.push_back(settings.form().title);
    EXPECT_EQ(settings.Text(kSpeedBox), "2.5");
    EXPECT_FALSE(settings.Checked(kInstantBox));
    EXPECT_TRUE(settings.Checked(kFixedPointBox));
    EXPECT_EQ(settings.Text(kPointXBox), "10");
    EXPECT_EQ(settings.Text(kPointYBox), "20");
    EXPECT_EQ(settings.Text(kCountBox), "0");
    EXPECT_TRUE(settings.Checked(kStopOnUserInputBox));
    // Cancel closes the dialog without a write, as the missing file below shows.
    settings.Click(kSettingsCancel);
  };
  app.window->ChooseMenuItem(kRecordingMenu, kSettingsItem);
  app.window->ChooseMenuItem(kMacroMenu, kSettingsItem);
  app.toolkit.Tray()->Choose(kSettingsItem);
  EXPECT_EQ(seen, (std::vector<std::string>{"设置", "设置", "设置"}));
  EXPECT_FALSE(IsFile(SettingsPath(app.state.data_root))) << "cancel writes nothing";

  // While a run goes on, the choices stay as the run read them.
  app.PressF8();
  app.window->ChooseMenuItem(kMacroMenu, kSettingsItem);
  app.toolkit.Tray()->Choose(kSettingsItem);
  EXPECT_EQ(seen.size(), 3u);
  app.PressF8();
}

TEST(SettingsWindow, OkRemembersEveryChoiceAtOnceBesideTheOtherSettings) {
  SettingsApp app;
  // The follow_window line written beforehand must survive OK.
  ASSERT_TRUE(WriteSettings(app.state.data_root, {{"follow_window", "1"}}));
  app.InSettings([](FakeWindow& w) {
    w.Type(kSpeedBox, "0.5");
    w.Type(kJitterWaitBox, "20");
    w.Type(kJitterPixelsBox, "3");
    // Item 2 of the button list is written as middle, and item 1 of the click list as a double
    // click.
    w.SetSelectedItem(kButtonCombo, 2);
    w.SetSelectedItem(kClickCombo, 1);
    w.SetChecked(kFixedPointBox, true);
    w.Type(kPointXBox, "640");
    w.Type(kPointYBox, "360");
    w.Type(kCountBox, "50");
    w.Type(kHoldBox, "30");
    w.SetChecked(kStopOnUserInputBox, true);
    w.Click(kSettingsOk);
    EXPECT_TRUE(w.closed());
  });
  // The file is rewritten whole: a header line, then every key in alphabetical order, with
  // follow_window kept in its place.
  EXPECT_EQ(app.SettingsFile(),
            "# lansuo settings\nclicker_at=640,360\nclicker_button=middle\nclicker_count=50\n"
            "clicker_double=1\nclicker_hold_ms=30\nfollow_window=1\njitter_pixels=3\n"
            "jitter_wait_percent=20\nreplay_speed=0.5\nstop_on_user_input=1\n");
  const RunChoices expected{
      .timing = {.speed = 500, .jitter_wait_percent = 20, .jitter_pixels = 3},
      .clicker = {.button = ClickButton::kMiddle, .double_click = true,
                  .at = ClickPoint{640, 360}, .count = 50, .hold_ms = 30},
      .stop_on_user_input = true};
  EXPECT_TRUE(app.state.choices == expected);
  // The choices match both in memory and when read back from disk.
  EXPECT_TRUE(RememberedChoices(app.state.data_root) == expected);

  // "瞬间" wins over the box; OK without a change writes nothing again.
  app.InSettings([](FakeWindow& w) {
    // "瞬间" overrides the typed speed and is stored as replay_speed=instant, which reads back as
    // kInstantSpeed.
    w.SetChecked(kInstantBox, true);
    w.Click(kSettingsOk);
  });
  EXPECT_EQ(app.state.choices.timing.speed, kInstantSpeed);
  EXPECT_NE(app.SettingsFile().find("replay_speed=instant\n"), std::string::npos);
  // The file is replaced by hand, and an OK with nothing changed must leave it exactly as written.
  ASSERT_TRUE(WriteFileAtomic(SettingsPath(app.state.data_root), "follow_window=0\n"));
  app.InSettings([](FakeWindow& w) { w.Click(kSettingsOk); });
  EXPECT_EQ(app.SettingsFile(), "follow_window=0\n");
}

TEST(SettingsWindow, AWrongValueIsNamedAndNothingIsKept) {
  struct Case {
    const char* box;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {kSpeedBox, "0.05", kBadSpeed},        {kSpeedBox, "11", kBadSpeed},
      {kSpeedBox, "instant", kBadSpeed},     {kSpeedBox, "", kBadSpeed},
      {kJitterWaitBox, "101", kBadJitterWait}, {kJitterWaitBox, "-1", kBadJitterWait},
      {kJitterPixelsBox, "", kBadJitterPixels}, {kPointXBox, "", kBadPoint},
      {kPointYBox, "-3", kBadPoint},         {kCountBox, "1000000000", kBadCount},
      {kHoldBox, "10001", kBadHold},
  };
  // Each case gets its own fixture. A wrong box keeps the dialog open with one message for that
  // box, and neither the state nor the file changes.
  for (const Case& c : cases) {
    SettingsApp app;
    const RunChoices before = app.state.choices;
    app.InSettings([&](FakeWindow& w) {
      // The fixed point is ticked so the X and Y boxes are checked too.
      w.SetChecked(kFixedPointBox, true);
      w.Type(kHoldBox, "40");  // a right value beside the wrong one is not kept either
      w.Type(c.box, c.text);
      w.Click(kSettingsOk);
      EXPECT_FALSE(w.closed()) << c.box << " " << c.text;
      ASSERT_EQ(w.messages.size(), 1u) << c.box << " " << c.text;
      EXPECT_EQ(w.messages[0].text, c.message) << c.box << " " << c.text;
    });
    EXPECT_TRUE(app.state.choices == before) << c.box << " " << c.text;
    EXPECT_FALSE(IsFile(SettingsPath(app.state.data_root))) << c.box << " " << c.text;
  }
}

TEST(SettingsWindow, ASettingsFileThatCannotBeReadIsLeftAsItIs) {
  SettingsApp app;
  // A line without "=" makes the file unreadable as settings.
  const std::string damaged = "follow_window=1\nnot a setting\n";
  ASSERT_TRUE(WriteFileAtomic(SettingsPath(app.state.data_root), damaged));
  app.InSettings([](FakeWindow& w) {
    w.Type(kHoldBox, "40");
    w.Click(kSettingsOk);
    ASSERT_EQ(w.messages.size(), 1u);
    // OK refuses to overwrite the file: it names the problem and keeps the dialog open until
    // Cancel.
    EXPECT_EQ(w.messages[0].text.rfind(kSettingsUnreadable, 0), 0u) << w.messages[0].text;
    EXPECT_FALSE(w.closed());
    w.Click(kSettingsCancel);
  });
  EXPECT_EQ(app.SettingsFile(), damaged);
  // The 40 typed into the hold box was not taken, so hold_ms stays 0.
  EXPECT_EQ(app.state.choices.clicker.hold_ms, 0);
}

TEST(SettingsWindow, RememberedValuesThatCannotBeRightReadAsDefaults) {
  testing::TempDir dir;
  ASSERT_TRUE(WriteSettings(dir.path(), {{"replay_speed", "50"},
                                         {"jitter_wait_percent", "x"},
                                         {"jitter_pixels", "7"},
                                         {"clicker_button", "RIGHT"},
                                         {"clicker_at", "pointer"},
                                         {"clicker_count", "-2"},
                                         {"clicker_hold_ms", "99999"}}));
  // Each bad value falls back to its own default, while a good one beside it is kept:
  // jitter_pixels stays 7. All four clicker values are bad, so the clicker reads as all defaults.
  const RunChoices read = RememberedChoices(dir.path());
  EXPECT_EQ(read.timing.speed, kSpeedOne);
  EXPECT_EQ(read.timing.jitter_wait_percent, 0);
  EXPECT_EQ(read.timing.jitter_pixels, 7);
  EXPECT_TRUE(read.clicker == ClickerChoices{});
}

TEST(SettingsWindow, AClickerThatDidItsCountIsIdleAgain) {
  SettingsApp app;
  // The fake clicker finishes its count on its own. The end comes back as posted work, so idle
  // runs posted callbacks before checking the text.
  app.clicker_ends = true;
  // The end is posted from the clicker's thread.
  auto idle = [&] {
    app.toolkit.RunPosted();
    return app.window->Text(kClickerStatus) == app.state.texts.clicker_idle;
  };
  app.PressF8();
  ASSERT_TRUE(testing::WaitFor(idle)) << "the clicker page idle again after its count";
  EXPECT_TRUE(app.window->Visible(""));
  // F8 then starts it again, as from idle.
  app.PressF8();
  ASSERT_TRUE(testing::WaitFor(idle)) << "the clicker page idle again after its count";
  // Both starts are identical, so the second press began a new run from idle.
  EXPECT_EQ(app.started, (std::vector<std::string>{"clicker 0", "clicker 0"}));
}

}  // namespace
}  // namespace lansuo::app
