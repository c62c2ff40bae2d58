// F8 on every page and state, on the fake toolkit.
#include <gtest/gtest.h>

#include "app_fixture.h"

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
    app.Open();
    auto& w = *app.window;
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

TEST(Dispatcher, ReplayAndMacroTakeTheCheckedRowOfTheirOwnList) {
  AppFixture app;
  app.AddRecording("AAAAAAAAAAAAA.l");
  app.AddRecording("BBBBBBBBBBBBB.l");
  app.AddMacro("M0");
  app.Open();
  auto& w = *app.window;
  w.UserToggleCheck(kRecordingsList, 1);
  w.UserToggleCheck(kMacrosList, 0);  // CheckedRow is now 0 for both pages
  w.SetCurrentPage(kTab, kRecorderPage);
  EXPECT_EQ(w.Text(kRecorderStatus), kRecorderReady);
  app.PressF8();
  app.PressF8();
  w.SetCurrentPage(kTab, kMacroPage);
  app.PressF8();
  app.PressF8();
  EXPECT_EQ(app.started,
            (std::vector<std::string>{"replay AAAAAAAAAAAAA.l", "macro M0"}));
  EXPECT_EQ(w.Colour(kMacroStatus), ui::kDarkGreen) << "a stopped run shows ready in dark green";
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

  app.write_ok = false;
  app.PressF8();
  app.PressF8();
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_NE(w.messages[0].text.find("0123456789ABC.l"), std::string::npos);
  EXPECT_EQ(w.messages[0].style, ui::kMessageErrorIcon);
  EXPECT_TRUE(w.Visible(""));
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

}  // namespace
}  // namespace lansuo::app
