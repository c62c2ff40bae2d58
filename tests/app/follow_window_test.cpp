// "跟随窗口" on the recorder page: remembered in settings.ini, handed to the
// runs F8 starts, and a run that stopped at a press it could not match
// brings the window back with a message naming the press.
#include <gtest/gtest.h>

#include "app/follow_window.h"
#include "app_fixture.h"
#include "base/settings.h"
#include "support/wait.h"

namespace lansuo::app {
namespace {

using testing::AppFixture;

// The tick is read again at each F8 start, not once at open. Two presses start and then stop one
// run. The recording run goes with the tick on and the macro run with it off, so follow_seen must
// read {true, false} in that order.
TEST(FollowWindow, TheTickIsRememberedAndGoesWithEachRun) {
  AppFixture app;
  app.AddRecording("A.l");
  app.AddMacro("M");
  app.Open();
  auto& w = *app.window;
  // There is no settings file in a fresh fixture, so the box starts unticked.
  EXPECT_FALSE(w.Checked(kFollowWindow));
  w.SetChecked(kFollowWindow, true);
  // Ticking a recording makes the recorder page ready, so the next F8 replays A.l instead of
  // starting a recording.
  w.UserToggleCheck(kRecordingsList, 0);
  w.SetCurrentPage(kTab, kRecorderPage);
  app.PressF8();
  app.PressF8();
  w.SetChecked(kFollowWindow, false);
  w.UserToggleCheck(kMacrosList, 0);
  w.SetCurrentPage(kTab, kMacroPage);
  app.PressF8();
  app.PressF8();
  EXPECT_EQ(app.follow_seen, (std::vector<bool>{true, false}));
  // The last change on disk is the untick, stored as "0" under kFollowWindowSetting.
  EXPECT_EQ(ReadSettings(app.state.data_root).values.at(kFollowWindowSetting), "0");

  // Ticked and the window closed: the next start shows it ticked.
  w.SetChecked(kFollowWindow, true);
  // Closing the window stores the tick. RememberedFollowWindow reads it back from the same data
  // root that the next start would read.
  w.Close();
  EXPECT_TRUE(RememberedFollowWindow(app.state.data_root).on);
}

TEST(FollowWindow, TheRememberedChoiceAndItsWait) {
  AppFixture app;
  const struct {
    const char* file;
    bool on;
    int64_t wait_ms;
  } cases[] = {
      {"", false, kDefaultAnchorWaitMs},
      {"follow_window=1\nanchor_wait_seconds=2.5\n", true, 2500},
      {"follow_window=yes\nanchor_wait_seconds=-1\n", false, kDefaultAnchorWaitMs},
      {"anchor_wait_seconds=86401\n", false, kDefaultAnchorWaitMs},
  };
  // Each case overwrites the whole file, so nothing carries over between cases. An empty file
  // gives off and the default wait. "1" with 2.5 seconds gives on and 2500 ms. "yes" does not
  // count as on, and a negative wait falls back to the default. 86401 seconds, one more than a
  // day, also reads as the default.
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteFileAtomic(SettingsPath(app.state.data_root), c.file));
    const FollowWindowChoice choice = RememberedFollowWindow(app.state.data_root);
    EXPECT_EQ(choice.on, c.on) << c.file;
    EXPECT_EQ(choice.wait_ms, c.wait_ms) << c.file;
  }
  // The tick keeps the file's other settings.
  ASSERT_TRUE(WriteFileAtomic(SettingsPath(app.state.data_root), "hotkey=F9\n"));
  // Writing the tick merges into the existing file: hotkey=F9 is kept and the tick is added beside
  // it.
  ASSERT_TRUE(RememberFollowWindow(app.state.data_root, true));
  EXPECT_EQ(ReadSettings(app.state.data_root).values,
            (Settings{{"hotkey", "F9"}, {kFollowWindowSetting, "1"}}));
}

TEST(FollowWindow, APressThatCannotBeMatchedBringsTheWindowBackAndNamesIt) {
  AppFixture app;
  app.AddRecording("A.l");
  // Setting the state before Open plays the part of a remembered choice, so the box opens ticked.
  app.state.follow_window = true;
  // 10000 ms is what the message shows as "10 秒".
  app.state.anchor_wait_ms = 10000;
  // The run stops with a miss at press 3. The nearest position (412, 300) and the share "87.5"
  // reappear word for word in the expected message.
  app.anchor_miss = AnchorMiss{.missed = true, .press = 3, .recording = "/data/录制脚本/A.l",
                               .has_nearest = true, .nearest_x = 412, .nearest_y = 300,
                               .share = "87.5"};
  app.Open();
  auto& w = *app.window;
  EXPECT_TRUE(w.Checked(kFollowWindow)) << "as remembered";
  w.UserToggleCheck(kRecordingsList, 0);
  w.SetCurrentPage(kTab, kRecorderPage);
  app.PressF8();
  // The stopped run reports through posted work, so the loop runs posted callbacks until a message
  // has arrived.
  ASSERT_TRUE(testing::WaitFor([&] {
    app.toolkit.RunPosted();
    return !w.messages.empty();
  })) << "the stopped run did not report";
  EXPECT_TRUE(w.Visible(""));
  // After the stop the recorder page is ready again, not left replaying.
  EXPECT_EQ(w.Text(kRecorderStatus), kRecorderReady);
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0].text,
            "跟随窗口：找不到要点击的位置，回放已停止，没有盲目点击。录制脚本：/data/录制脚本/A.l\n"
            "第 3 次按键的位置在 10 秒内没有出现。\n最接近的位置：412, 300，相似 87.5%");
}

}  // namespace
}  // namespace lansuo::app
