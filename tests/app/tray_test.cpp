// The tray icon on the fake toolkit: its tip and busy picture follow the
// pages and the hotkey's transitions, and its menu acts as the hotkey does.
#include <gtest/gtest.h>

#include <functional>

#include "app/tray.h"
#include "app_fixture.h"
#include "imagesearch/bmp.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_input_sink.h"
#include "support/wait.h"

namespace lansuo::app {
namespace {

using testing::AppFixture;

// A fixture with a recording and a macro, the window open.
struct TrayApp : AppFixture {
  TrayApp() {
    AddRecording("AAAAAAAAAAAAA.l");
    AddMacro("M0");
    Open();
  }
  testing::FakeTray& tray() { return *toolkit.Tray(); }
};

TEST(Tray, FollowsEveryPageAndTransition) {
  TrayApp app;
  ASSERT_NE(app.toolkit.Tray(), nullptr);
  auto& w = *app.window;
  EXPECT_EQ(app.tray().declared().items, (std::vector<std::string>{"停止", "显示主窗口", "设置"}));
  struct Step {
    const char* what;
    std::function<void()> act;
    std::string tip;
    bool busy;
  };
  auto f8 = [&] { app.PressF8(); };
  auto page = [&](int p) { return [&w, p] { w.UserChoosePage(kTab, p); }; };
  const Step steps[] = {
      {"open", [] {}, kClickerIdle, false},
      {"clicker start", f8, kClickerRunning, true},
      {"clicker stop", f8, kClickerIdle, false},
      {"recorder page", page(kRecorderPage), kRecorderIdle, false},
      {"record start", f8, kRecorderRecording, true},
      {"record stop", f8, kRecorderIdle, false},
      {"tick a recording", [&] { w.UserToggleCheck(kRecordingsList, 0); }, kRecorderReady, false},
      {"replay start", f8, kRecorderReplaying, true},
      {"replay stop", f8, kRecorderReady, false},
      {"macro page", page(kMacroPage), kMacroNone, false},
      {"tick a macro", [&] { w.UserToggleCheck(kMacrosList, 0); }, kMacroReady, false},
      {"macro start", f8, kMacroRunning, true},
      {"macro stop", f8, kMacroReady, false},
      {"untick the macro", [&] { w.UserToggleCheck(kMacrosList, 0); }, kMacroNone, false},
      {"back to the recorder", page(kRecorderPage), kRecorderReady, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(app.tray().tip(), step.tip);
    EXPECT_EQ(app.tray().busy(), step.busy);
    EXPECT_EQ(w.Visible(""), !step.busy);
  }
}

TEST(Tray, ARunThatEndsByItselfLeavesTheTrayIdle) {
  TrayApp app;
  app.unreadable = "/data/M0/岚梭脚本.l";
  auto& w = *app.window;
  w.UserToggleCheck(kMacrosList, 0);
  w.UserChoosePage(kTab, kMacroPage);
  app.PressF8();  // the run fails at once, maybe before this returns
  ASSERT_TRUE(testing::WaitFor([&] {
    app.toolkit.RunPosted();
    return !w.messages.empty();
  })) << "the failed run did not report";
  EXPECT_FALSE(app.tray().busy());
  EXPECT_EQ(app.tray().tip(), kMacroReady);
}

// What a run leaves behind, to compare a stop from the tray with one by F8.
struct Outcome {
  std::string status;
  bool visible;
  std::vector<std::string> started;
  size_t beeps;
  bool any_modifiers;
  bool operator==(const Outcome&) const = default;
};

struct PageRun {
  const char* what;
  int page;
  const char* status;
  bool tick_recording;
  bool tick_macro;
};
constexpr PageRun kRuns[] = {
    {"clicker", kClickerPage, kClickerStatus, false, false},
    {"recording", kRecorderPage, kRecorderStatus, false, false},
    {"replay", kRecorderPage, kRecorderStatus, true, false},
    {"macro", kMacroPage, kMacroStatus, false, true},
};

// Starts `run` with the hotkey, stops it with `stop`, and says what is left.
Outcome StartAndStop(const PageRun& run, const std::function<void(TrayApp&)>& stop) {
  TrayApp app;
  auto& w = *app.window;
  if (run.tick_recording) w.UserToggleCheck(kRecordingsList, 0);
  if (run.tick_macro) w.UserToggleCheck(kMacrosList, 0);
  w.UserChoosePage(kTab, run.page);
  app.PressF8();
  EXPECT_TRUE(app.tray().busy());
  stop(app);
  app.main.reset();  // joins the task, so its log is complete
  return {w.Text(run.status), w.Visible(""), app.started, app.beeper.beeps.size(),
          app.hotkey.any_modifiers};
}

TEST(Tray, BothItemsStopARunAsTheHotkeyDoes) {
  for (const PageRun& run : kRuns) {
    SCOPED_TRACE(run.what);
    const Outcome by_hotkey = StartAndStop(run, [](TrayApp& app) { app.PressF8(); });
    EXPECT_TRUE(by_hotkey.visible);
    EXPECT_EQ(by_hotkey.beeps, 2u);
    for (const char* item : {kTrayStopItem, kTrayShowItem}) {
      SCOPED_TRACE(item);
      bool idle_after = false;
      const Outcome by_tray = StartAndStop(run, [&](TrayApp& app) {
        app.tray().Choose(item);
        idle_after = !app.tray().busy();
      });
      EXPECT_EQ(by_tray, by_hotkey);
      EXPECT_TRUE(idle_after);
    }
  }
}

TEST(Tray, StopDoesNothingAndShowOnlyShowsWhenNothingRuns) {
  for (const PageRun& run : kRuns) {
    SCOPED_TRACE(run.what);
    TrayApp app;
    auto& w = *app.window;
    if (run.tick_recording) w.UserToggleCheck(kRecordingsList, 0);
    if (run.tick_macro) w.UserToggleCheck(kMacrosList, 0);
    w.UserChoosePage(kTab, run.page);
    const std::string status = w.Text(run.status);
    w.SetVisible("", false);  // as while the editor is open
    w.log.clear();
    app.tray().Choose(kTrayStopItem);
    EXPECT_TRUE(w.log.empty()) << "停止 with nothing running changed something";
    app.tray().Choose(kTrayShowItem);
    EXPECT_EQ(w.log, (std::vector<std::string>{"show "}));
    EXPECT_EQ(w.Text(run.status), status);
    EXPECT_TRUE(app.started.empty());
    EXPECT_TRUE(app.beeper.beeps.empty());
    EXPECT_FALSE(app.tray().busy());
  }
}

TEST(Tray, WithoutANotificationAreaTheHotkeyWorksAsBefore) {
  AppFixture app;
  app.toolkit.has_tray = false;
  app.Open();
  EXPECT_EQ(app.toolkit.Tray(), nullptr);
  app.PressF8();
  EXPECT_EQ(app.window->Text(kClickerStatus), kClickerRunning);
  app.PressF8();
  EXPECT_EQ(app.window->Text(kClickerStatus), kClickerIdle);
  EXPECT_TRUE(app.window->Visible(""));
}

// A click on the icon opens its menu unless the program's run clicked a
// moment ago (also when it has just been stopped: its last click may arrive
// after the stop); the hotkey closes any open menu before it acts.
TEST(Tray, ARunsOwnClickOpensNoMenuAndTheHotkeyClosesMenus) {
  AppFixture app;
  app.AddRecording("AAAAAAAAAAAAA.l");
  bool run_clicked = false;
  app.Open({.show_disclaimer = false, .run_clicked_lately = [&] { return run_clicked; }});
  testing::FakeTray& tray = *app.toolkit.Tray();
  struct Case {
    bool running, clicked, opens;
  } cases[] = {{false, false, true}, {false, true, false}, {true, false, true}, {true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.running ? "running" : "idle") + (c.clicked ? ", run clicked" : ""));
    if (c.running) app.PressF8();
    run_clicked = c.clicked;
    EXPECT_EQ(tray.MenuOpensOnClick(), c.opens);
    const int closed = app.toolkit.menus_closed;
    if (c.running) app.PressF8();
    EXPECT_EQ(app.toolkit.menus_closed, closed + (c.running ? 1 : 0));
  }
}

TEST(Tray, OwnClicksKnowsTheRunsClicksForASecond) {
  testing::FakeClock clock(5000);
  testing::FakeInputSink desktop(&clock);
  OwnClicks own(desktop, clock);
  EXPECT_FALSE(own.ClickedLately());
  InputRecord move{};
  move.type = kInputMouse;
  move.mouse.flags = kMouseMove | kMouseAbsolute;
  InputRecord key{};
  key.type = kInputKeyboard;
  own.Send(move);
  own.Send(key);
  EXPECT_FALSE(own.ClickedLately()) << "a move or a key is no click";
  EXPECT_EQ(desktop.sent().size(), 2u);
  for (uint32_t button : {kMouseLeftDown, kMouseRightUp, kMouseMiddleDown, kMouseXUp}) {
    SCOPED_TRACE(button);
    InputRecord click{};
    click.type = kInputMouse;
    click.mouse.flags = button;
    own.Send(click);
    EXPECT_TRUE(own.ClickedLately());
    clock.Advance(kOwnClickMs - 1);
    EXPECT_TRUE(own.ClickedLately());
    clock.Advance(1);
    EXPECT_FALSE(own.ClickedLately());
  }
  EXPECT_EQ(desktop.sent().size(), 6u) << "every record passes on";
  EXPECT_EQ(own.ScanCode(0x41), desktop.ScanCode(0x41));
}

TEST(Tray, GoesWithTheWindow) {
  TrayApp app;
  app.window->Close();
  EXPECT_EQ(app.toolkit.Tray(), nullptr);
}

TEST(Tray, PicturesAreTheLogosSquareSmallAndRedWhileBusy) {
  // The mean of each channel: blue over red for the plain picture, red over
  // blue for the busy one.
  auto means = [](bool busy) {
    DecodedPicture picture;
    EXPECT_TRUE(ReadBmp(TrayPictureBmp(busy), picture));
    EXPECT_EQ(picture.width, kTrayPictureSize);
    EXPECT_EQ(picture.height, kTrayPictureSize);
    double sum[3] = {0, 0, 0};
    for (size_t i = 0; i < picture.pixels.size(); ++i) sum[i % 3] += picture.pixels[i];
    return std::vector<double>{sum[0], sum[1], sum[2]};  // blue, green, red
  };
  const auto plain = means(false);
  const auto busy = means(true);
  EXPECT_GT(plain[0], plain[2]);
  EXPECT_GT(busy[2], 2 * busy[0]);
}

}  // namespace
}  // namespace lansuo::app
