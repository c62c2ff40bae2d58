// F8 on every page and state, on the fake toolkit.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "app_fixture.h"
#include "support/utf8_path.h"
#include "support/wait.h"

namespace lansuo::app {
namespace {

using testing::AppFixture;
using Log = std::vector<std::string>;

struct Transition {
  int page;
  const char* label;
  std::string before;
  std::string after;
  uint32_t colour;
  Log steps;  // hide/show, beep, status text, in order
};

TEST(Dispatcher, EveryTransitionInItsOrder) {
  const std::string t = "text ";
  const Transition table[] = {
      {kClickerPage, kClickerStatus, kClickerIdle, kClickerRunning, ui::kRed,
       {"hide ", t + kClickerRunning, "beep"}},
      {kClickerPage, kClickerStatus, kClickerRunning, kClickerIdle, ui::kDarkGreen,
       {"beep", t + kClickerIdle, "show "}},
      {kClickerPage, kClickerStatus, "whatever", kClickerIdle, ui::kDarkGreen,
       {"beep", t + kClickerIdle, "show "}},
      {kRecorderPage, kRecorderStatus, kRecorderIdle, kRecorderRecording, ui::kRed,
       {"hide ", "beep", t + kRecorderRecording}},
      {kRecorderPage, kRecorderStatus, kRecorderRecording, kRecorderIdle, ui::kDarkGreen,
       {"beep", t + kRecorderIdle, "show "}},
      {kRecorderPage, kRecorderStatus, kRecorderReady, kRecorderReplaying, ui::kRed,
       {"hide ", "beep", t + kRecorderReplaying}},
      {kRecorderPage, kRecorderStatus, kRecorderReplaying, kRecorderReady, ui::kBlue,
       {"beep", t + kRecorderReady, "show "}},
      {kRecorderPage, kRecorderStatus, "热键 F8 开始录制 ", "热键 F8 开始录制 ", 12345, {}},
      {kMacroPage, kMacroStatus, kMacroReady, kMacroRunning, ui::kRed,
       {"hide ", "beep", t + kMacroRunning}},
      {kMacroPage, kMacroStatus, kMacroRunning, kMacroReady, ui::kDarkGreen,
       {"beep", t + kMacroReady, "show "}},
      {kMacroPage, kMacroStatus, kMacroNone, kMacroNone, 12345, {}},
  };
  for (const Transition& row : table) {
    SCOPED_TRACE(row.before);
    AppFixture app;
    app.AddRecording("AAAAAAAAAAAAA.l");
    app.AddMacro("M0");
    app.Open();
    auto& w = *app.window;
    // A ready page has its script ticked.
    w.UserToggleCheck(kRecordingsList, 0);
    w.UserToggleCheck(kMacrosList, 0);
    w.SetCurrentPage(kTab, row.page);
    w.SetText(row.label, row.before);
    w.SetColour(row.label, 12345);
    w.log.clear();
    app.PressF8();
    EXPECT_EQ(w.Text(row.label), row.after);
    EXPECT_EQ(w.Colour(row.label), row.colour);
    // Fills after a recording may add their own lines; compare the steps.
    Log steps;
    for (const std::string& line : w.log) {
      if (line == "beep" || line.rfind("hide", 0) == 0 || line.rfind("show", 0) == 0 ||
          line.rfind("text ", 0) == 0) {
        steps.push_back(line);
      }
    }
    EXPECT_EQ(steps, row.steps);
    for (const auto& beep : app.beeper.beeps) EXPECT_EQ(beep, std::make_pair(532, 200));
    app.main.reset();  // stops any task the row started
  }
}

TEST(Dispatcher, ClickerGetsTheIntervalReadAtItsStart) {
  AppFixture app;
  app.Open();
  app.window->SetText(kIntervalBox, "２５ms");
  app.PressF8();
  EXPECT_FALSE(app.window->Visible(""));
  app.window->SetText(kIntervalBox, "999");  // read once: a later change is not seen
  app.PressF8();
  EXPECT_TRUE(app.window->Visible(""));
  EXPECT_EQ(app.started, (std::vector<std::string>{"clicker 25"}));
}

TEST(Dispatcher, ReplayAndMacroRunTheScriptTickedInTheirOwnList) {
  AppFixture app;
  app.AddRecording("AAAAAAAAAAAAA.l");
  app.AddRecording("BBBBBBBBBBBBB.l");
  app.AddMacro("M0");
  app.Open();
  auto& w = *app.window;
  w.UserToggleCheck(kRecordingsList, 1);
  w.UserToggleCheck(kMacrosList, 0);  // CheckedRow is now 0, but B stays ticked
  w.SetCurrentPage(kTab, kRecorderPage);
  EXPECT_EQ(w.Text(kRecorderStatus), kRecorderReady);
  app.PressF8();
  EXPECT_TRUE(app.hotkey.any_modifiers) << "a run can be stopped whatever it holds down";
  app.PressF8();
  EXPECT_FALSE(app.hotkey.any_modifiers);
  w.SetCurrentPage(kTab, kMacroPage);
  app.PressF8();
  app.PressF8();
  EXPECT_EQ(app.started,
            (std::vector<std::string>{"replay BBBBBBBBBBBBB.l", "macro M0"}));
  EXPECT_EQ(w.Colour(kMacroStatus), ui::kDarkGreen) << "a stopped run shows ready in dark green";
}

// The user's own input, when runs watch for it, stops a run as F8 does; a
// take-over told after the run ended changes nothing.
TEST(Dispatcher, TheUserTakingOverStopsTheRunAsF8Does) {
  AppFixture app;
  app.watch_user = true;
  app.AddMacro("M0");
  app.Open();
  auto& w = *app.window;
  w.UserToggleCheck(kMacrosList, 0);
  for (int page : {kClickerPage, kMacroPage}) {
    SCOPED_TRACE(page);
    w.SetCurrentPage(kTab, page);
    const char* status = page == kClickerPage ? kClickerStatus : kMacroStatus;
    const std::string idle = page == kClickerPage ? kClickerIdle : kMacroReady;
    app.PressF8();
    ASSERT_EQ(*app.watches, 1);
    ASSERT_TRUE(app.take_over);
    w.log.clear();
    std::thread([&] { app.take_over(); }).join();  // from the watch's own thread
    app.toolkit.RunPosted();
    EXPECT_EQ(w.Text(status), idle);
    EXPECT_TRUE(w.Visible(""));
    ASSERT_FALSE(w.log.empty());
    EXPECT_EQ(w.log.front(), "beep");
    EXPECT_EQ(*app.watches, 0) << "the watch ends with its run";
    EXPECT_FALSE(app.hotkey.any_modifiers);
    // Told late, after the run ended: nothing starts again.
    app.take_over();
    app.toolkit.RunPosted();
    EXPECT_EQ(w.Text(status), idle);
  }
  EXPECT_EQ(app.started, (std::vector<std::string>{"clicker 0", "macro M0"}));
}

TEST(Dispatcher, RecordingStopRefillsAndReportsAFailedWrite) {
  AppFixture app;
  app.Open();
  auto& w = *app.window;
  w.SetCurrentPage(kTab, kRecorderPage);
  app.PressF8();
  app.PressF8();
  EXPECT_EQ(app.started, (std::vector<std::string>{"record", "stop record"}));
  EXPECT_EQ(w.ListRowCount(kRecordingsList), 1);
  EXPECT_EQ(w.ListGetCell(kRecordingsList, 0, 1), "0123456789ABC.l");
  EXPECT_TRUE(w.messages.empty());

  // The write fails: the take is kept and offered for another place until it
  // is saved there or the user declines.
  app.write_ok = false;
  const std::string elsewhere = app.dir / "elsewhere.l";
  app.toolkit.save_answers = {app.dir / "no-such-folder/x.l", elsewhere};
  w.answers = {ui::kAnswerOk, ui::kAnswerOk};
  app.PressF8();
  app.PressF8();
  EXPECT_TRUE(w.Visible(""));
  ASSERT_EQ(w.messages.size(), 2u);
  EXPECT_NE(w.messages[0].text.find("0123456789ABC.l（磁盘空间不足）"), std::string::npos)
      << w.messages[0].text;
  EXPECT_EQ(w.messages[0].style, ui::kMessageOkCancel | ui::kMessageErrorIcon);
  EXPECT_NE(w.messages[1].text.find("no-such-folder/x.l（文件或文件夹不存在）"), std::string::npos)
      << "a second failure names its own place and cause: " << w.messages[1].text;
  ASSERT_EQ(app.toolkit.save_dialogs.size(), 2u);
  EXPECT_EQ(app.toolkit.save_dialogs[0].folder, app.toolkit.desktop + "/0123456789ABC.l");
  EXPECT_EQ(ReadWholeFile(elsewhere), "the take");

  // Declined: nothing more is asked.
  w.messages.clear();
  app.toolkit.save_dialogs.clear();
  w.answers = {ui::kAnswerCancel};
  app.PressF8();
  app.PressF8();
  EXPECT_EQ(w.messages.size(), 1u);
  EXPECT_TRUE(app.toolkit.save_dialogs.empty());
}

// Hooks that cannot be installed start nothing: the window comes back with
// the reason, the page stays idle and the next F8 tries again.
TEST(Dispatcher, ARecordingWhoseHooksAreRefusedDoesNotStart) {
  AppFixture app;
  app.Open();
  auto& w = *app.window;
  w.SetCurrentPage(kTab, kRecorderPage);
  app.hooks_refused = true;
  app.PressF8();
  EXPECT_TRUE(w.Visible(""));
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0].text, std::string(kRecordingHooksFailed) + "\nno RECORD");
  EXPECT_EQ(w.messages[0].style, ui::kMessageOk | ui::kMessageErrorIcon);
  EXPECT_EQ(w.Text(kRecorderStatus), kRecorderIdle);
  EXPECT_EQ(w.Colour(kRecorderStatus), ui::kDarkGreen);
  EXPECT_FALSE(app.hotkey.any_modifiers);
  ASSERT_TRUE(app.toolkit.Tray());
  EXPECT_FALSE(app.toolkit.Tray()->busy()) << "the tray shows nothing running";

  app.hooks_refused = false;
  app.PressF8();
  EXPECT_EQ(w.Text(kRecorderStatus), kRecorderRecording);
  EXPECT_FALSE(w.Visible(""));
  EXPECT_TRUE(app.toolkit.Tray()->busy());
  app.PressF8();
  EXPECT_EQ(app.started, (std::vector<std::string>{"record", "record", "stop record"}));
}

TEST(Dispatcher, ARecordingIntoAFolderThatCannotTakeItAsksFirst) {
  AppFixture app;
  app.Open();
  auto& w = *app.window;
  w.SetCurrentPage(kTab, kRecorderPage);
  // Something that is no folder stands where the recordings go.
  const std::string folder = RecordingsFolder(app.state.data_root);
  std::filesystem::remove_all(testing::Utf8Path(folder));
  WriteFileAtomic(folder, "");
  w.answers = {ui::kAnswerCancel};
  app.PressF8();
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_NE(w.messages[0].text.find(folder), std::string::npos);
  EXPECT_EQ(w.Text(kRecorderStatus), kRecorderIdle) << "cancelled: nothing starts";
  EXPECT_TRUE(app.started.empty());
  w.answers = {ui::kAnswerOk};
  app.PressF8();
  EXPECT_EQ(w.Text(kRecorderStatus), kRecorderRecording) << "the user may record all the same";
  EXPECT_EQ(app.started, (std::vector<std::string>{"record"}));
}

TEST(Dispatcher, AScriptThatCannotBeReadBringsTheWindowBackWithItsCause) {
  AppFixture app;
  app.AddMacro("M0");
  app.unreadable = "/data/M0/岚梭脚本.l";
  app.Open();
  auto& w = *app.window;
  w.UserToggleCheck(kMacrosList, 0);
  w.SetCurrentPage(kTab, kMacroPage);
  app.PressF8();
  // The run ends at once and says so from its thread, through the UI thread.
  ASSERT_TRUE(testing::WaitFor([&] {
    app.toolkit.RunPosted();
    return !w.messages.empty();
  })) << "the failed run did not report";
  EXPECT_TRUE(w.Visible(""));
  EXPECT_EQ(w.Text(kMacroStatus), kMacroReady);
  EXPECT_FALSE(app.hotkey.any_modifiers);
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0].text, std::string(kScriptUnreadable) + app.unreadable + "（没有权限）");
  // F8 works as before.
  app.unreadable.clear();
  app.PressF8();
  EXPECT_EQ(w.Text(kMacroStatus), kMacroRunning);
}

TEST(Dispatcher, NothingOnTheMacroPageWithoutATick) {
  AppFixture app;
  app.Open();
  app.window->SetCurrentPage(kTab, kMacroPage);
  app.PressF8();
  EXPECT_TRUE(app.beeper.beeps.empty());
  EXPECT_TRUE(app.started.empty());
  EXPECT_TRUE(app.window->Visible(""));
}

TEST(TaskThread, TheUiThreadWaitsAMomentAtMostForAStop) {
  std::atomic<bool> let_go{false};
  std::atomic<bool> finished{false};
  TaskThread task;
  // A task slow to wind up (a read or a search that has not yet seen its stop).
  task.Start([&](std::stop_token) {
    while (!let_go) std::this_thread::yield();
    finished = true;
  });
  task.Stop();  // returns although the task goes on
  EXPECT_FALSE(finished);
  let_go = true;
  task.Start([](std::stop_token) {});  // the earlier task is joined before the next starts
  EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace lansuo::app
