// The real program on its own X server, driven from outside with XTest: F8
// records, a tick and F8 replay, F8 stops at once and the window returns.
// Every step waits for what it needs, up to a generous deadline: the
// machines that run this are busy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/main_form.h"
#include "base/files.h"
#include "base/folders.h"
#include "script/lines.h"
#include "script/script_file.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"
// Last: Xlib's macros would break the headers above.
#include "support/form_window.h"

namespace lansuo {
namespace {

using testing::WaitFor;
using namespace std::chrono_literals;

// How long a step may take on a loaded machine under the sanitizers.
constexpr auto kDeadline = 30s;

// The sum of a recording's delays.
std::chrono::milliseconds RecordedLength(const std::vector<std::string_view>& lines) {
  long long total = 0;
  for (std::string_view line : lines) {
    const ScriptLine parsed = SplitLine(line);
    if (parsed.code == "160" && !parsed.params.empty()) {
      total += std::atoll(std::string(parsed.params[0]).c_str());
    }
  }
  return std::chrono::milliseconds(total);
}

class AppEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb_.running()) << xvfb_.error();
    ASSERT_NE(desktop_.get(), nullptr);
    data_root_ = dir_ / "data";
  }

  void StartApp(const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--accept-disclaimer", "--data-root", data_root_};
    args.insert(args.end(), more.begin(), more.end());
    app_ = testing::ChildProcess(
        LANSUO_APP, args, {.env = {{"DISPLAY", xvfb_.display()}, {"QT_QPA_PLATFORM", "xcb"}}});
    ASSERT_TRUE(main_.Appears(kDeadline)) << "the window did not appear";
  }

  std::vector<std::string> Recordings() { return ListScriptFiles(RecordingsFolder(data_root_)); }

  // Whether the status line shows text of this colour.
  bool StatusIn(int red, int green, int blue) {
    return main_.ShowsColour(app::kRecorderStatus, red, green, blue);
  }

  testing::Xvfb xvfb_{testing::Xvfb::Screen(1024, 768)};
  testing::Desktop desktop_{xvfb_.display()};
  testing::TempDir dir_;
  std::string data_root_;
  testing::ChildProcess app_;
  testing::FormWindow main_{desktop_, app::MainForm()};
};

TEST_F(AppEndToEnd, RecordReplayAndStopWithF8) {
  StartApp();
  EXPECT_TRUE(IsFolder(RecordingsFolder(data_root_)));
  EXPECT_TRUE(IsFolder(MacrosFolder(data_root_)));

  // The second tab; F8 comes on a connection of its own, so the page must
  // have changed first.
  main_.ClickTab(app::kTab, app::kRecorderPage);
  ASSERT_TRUE(desktop_.Settled(main_.window())) << "the program did not take the tab click in";
  EXPECT_TRUE(WaitFor([&] { return StatusIn(0, 128, 0); }, kDeadline))
      << "the recorder's status line did not show";

  desktop_.Key(XK_F8);  // start recording: the window hides
  ASSERT_TRUE(WaitFor([&] { return main_.Shown() == 0; }, kDeadline))
      << "F8 did not start the recording";
  // The hooks are in once the handler that hid the window has returned.
  ASSERT_TRUE(desktop_.Settled(main_.window())) << "the program did not finish starting the recording";
  // Moves paced apart, so the replay dwells where they went.
  desktop_.MoveTo(300, 300);
  std::this_thread::sleep_for(100ms);
  desktop_.MoveTo(400, 350);
  std::this_thread::sleep_for(100ms);
  desktop_.Click(400, 350);
  desktop_.Key(XK_F8);  // stop: the file is written and the window returns
  ASSERT_TRUE(WaitFor([&] { return main_.Shown() != 0; }, kDeadline))
      << "the window did not return after the recording";
  ASSERT_TRUE(WaitFor([&] { return Recordings().size() == 1; }, kDeadline))
      << "the recording was not written";

  std::string plaintext =
      ReadScriptFile(RecordingsFolder(data_root_) + "/" + Recordings()[0]);
  std::vector<std::string_view> lines = SplitLines(plaintext);
  ASSERT_GE(lines.size(), 8u) << plaintext;
  EXPECT_EQ(lines.size() % 2, 0u);
  for (size_t i = 1; i < lines.size(); i += 2) EXPECT_EQ(SplitLine(lines[i]).code, "160");
  auto has = [&](std::string_view line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("124,300,300")) << plaintext;
  EXPECT_TRUE(has("124,400,350")) << plaintext;
  EXPECT_TRUE(has("125")) << plaintext;
  EXPECT_TRUE(has("126")) << plaintext;
  EXPECT_EQ(plaintext.find("101,119"), std::string::npos) << "F8 itself is not recorded";

  // Tick the new recording (the check box of row 0): the status turns blue.
  main_.TickFirstRow(app::kRecordingsList);
  ASSERT_TRUE(desktop_.Settled(main_.window())) << "the program did not take the tick in";
  EXPECT_TRUE(WaitFor([&] { return StatusIn(0, 0, 255); }, kDeadline))
      << "the status did not turn blue for the ticked recording";
  // F8 replays it, again and again.
  desktop_.MoveTo(10, 10);
  desktop_.Key(XK_F8);
  ASSERT_TRUE(WaitFor([&] { return main_.Shown() == 0; }, kDeadline)) << "the replay did not start";
  EXPECT_TRUE(WaitFor([&] { return desktop_.Pointer() == std::make_pair(300, 300); }, kDeadline))
      << "the replay did not move to 300,300";
  EXPECT_TRUE(WaitFor([&] { return desktop_.Pointer() == std::make_pair(400, 350); }, kDeadline))
      << plaintext << " at " << desktop_.Pointer().first << "," << desktop_.Pointer().second;

  // F8 stops at once: the window is back and the pointer stays still.
  auto pressed = std::chrono::steady_clock::now();
  desktop_.Key(XK_F8);
  ASSERT_TRUE(WaitFor([&] { return main_.Shown() != 0; }, kDeadline))
      << "the window did not return after F8";
  auto latency = std::chrono::steady_clock::now() - pressed;
  std::printf("F8 to the window shown again: %lld ms\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(latency).count()));
  desktop_.MoveTo(20, 20);
  // Nothing can be waited for here: a replay that went on would move the
  // pointer within a pass of the recording, which this outlasts.
  std::this_thread::sleep_for(RecordedLength(lines) + 500ms);
  EXPECT_EQ(desktop_.Pointer(), std::make_pair(20, 20)) << "nothing is sent after the stop";
}

// With F9 chosen, F9 records and F8 is an ordinary key: it starts nothing
// and the recording keeps it. The choice is remembered in the data folder.
TEST_F(AppEndToEnd, AChosenKeyRecordsAndF8IsAnOrdinaryKey) {
  StartApp({"--hotkey", "F9"});
  EXPECT_EQ(ReadWholeFile(data_root_ + "/settings.ini"), "# lansuo settings\nhotkey=F9\n");
  main_.ClickTab(app::kTab, app::kRecorderPage);
  ASSERT_TRUE(desktop_.Settled(main_.window())) << "the program did not take the tab click in";
  ASSERT_TRUE(WaitFor([&] { return StatusIn(0, 128, 0); }, kDeadline))
      << "the recorder's status line did not show";

  desktop_.Key(XK_F8);  // nothing; had it started a recording, F9 would find none to stop
  desktop_.Key(XK_F9);
  ASSERT_TRUE(WaitFor([&] { return main_.Shown() == 0; }, kDeadline))
      << "F9 did not start the recording";
  ASSERT_TRUE(desktop_.Settled(main_.window())) << "the program did not finish starting the recording";
  desktop_.Key(XK_F8);
  desktop_.Key(XK_F9);
  ASSERT_TRUE(WaitFor([&] { return main_.Shown() != 0; }, kDeadline))
      << "F9 did not stop the recording";
  ASSERT_TRUE(WaitFor([&] { return Recordings().size() == 1; }, kDeadline))
      << "the recording was not written";
  const std::string plaintext =
      ReadScriptFile(RecordingsFolder(data_root_) + "/" + Recordings()[0]);
  std::vector<std::string_view> keys;
  for (std::string_view line : SplitLines(plaintext)) {
    if (line.rfind("101,", 0) == 0 || line.rfind("102,", 0) == 0) keys.push_back(line);
  }
  EXPECT_EQ(keys, (std::vector<std::string_view>{"101,119", "102,119"})) << plaintext;
}

}  // namespace
}  // namespace lansuo
