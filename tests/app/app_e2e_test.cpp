// The real program on its own X server, driven from outside with XTest: F8
// records, a tick and F8 replay, F8 stops at once and the window returns.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/files.h"
#include "base/folders.h"
#include "script/lines.h"
#include "script/script_file.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"
// Last: Xlib's macros would break the headers above.
#include "support/desktop.h"

namespace lansuo {
namespace {

using testing::WaitFor;
using namespace std::chrono_literals;

class AppEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb_.running()) << xvfb_.error();
    ASSERT_NE(desktop_.get(), nullptr);
    data_root_ = dir_ / "data";
  }

  void StartApp() {
    app_ = testing::Program(LANSUO_APP, {"--accept-disclaimer", "--data-root", data_root_},
                            {{"DISPLAY", xvfb_.display()}, {"QT_QPA_PLATFORM", "xcb"}});
    ASSERT_TRUE(WaitFor([&] { return MainWindow() != 0; })) << "the window did not appear";
  }

  // The program's main window, 0 while it is not shown.
  Window MainWindow() { return desktop_.TopLevel(432, 328).window; }
  std::vector<std::string> Recordings() { return ListScriptFiles(RecordingsFolder(data_root_)); }

  testing::Xvfb xvfb_{testing::Xvfb::Screen(1024, 768)};
  testing::Desktop desktop_{xvfb_.display()};
  testing::TempDir dir_;
  std::string data_root_;
  testing::Program app_;
};

TEST_F(AppEndToEnd, RecordReplayAndStopWithF8) {
  StartApp();
  EXPECT_TRUE(IsFolder(RecordingsFolder(data_root_)));
  EXPECT_TRUE(IsFolder(MacrosFolder(data_root_)));

  // The window stands at (50, 50); the second tab is right of the first.
  desktop_.Click(50 + 95, 50 + 11);
  std::this_thread::sleep_for(200ms);

  desktop_.Key(XK_F8);  // start recording: the window hides
  ASSERT_TRUE(WaitFor([&] { return MainWindow() == 0; }));
  std::this_thread::sleep_for(100ms);
  desktop_.MoveTo(300, 300);
  std::this_thread::sleep_for(100ms);
  desktop_.MoveTo(400, 350);
  std::this_thread::sleep_for(50ms);
  desktop_.Click(400, 350);
  std::this_thread::sleep_for(100ms);
  desktop_.Key(XK_F8);  // stop: the file is written and the window returns
  ASSERT_TRUE(WaitFor([&] { return MainWindow() != 0; }));
  ASSERT_TRUE(WaitFor([&] { return Recordings().size() == 1; }));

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

  // Tick the new recording (the check box of row 0), then F8 replays it.
  desktop_.Click(50 + 12, 50 + 52);
  std::this_thread::sleep_for(200ms);
  desktop_.MoveTo(10, 10);
  desktop_.Key(XK_F8);
  ASSERT_TRUE(WaitFor([&] { return MainWindow() == 0; })) << "the replay did not start";
  EXPECT_TRUE(WaitFor([&] { return desktop_.Pointer() == std::make_pair(300, 300); }, 5s));
  EXPECT_TRUE(WaitFor([&] { return desktop_.Pointer() == std::make_pair(400, 350); }, 5s))
      << plaintext << " at " << desktop_.Pointer().first << "," << desktop_.Pointer().second;

  // F8 stops at once: the window is back and the pointer stays still.
  auto pressed = std::chrono::steady_clock::now();
  desktop_.Key(XK_F8);
  ASSERT_TRUE(WaitFor([&] { return MainWindow() != 0; }, 5s));
  auto latency = std::chrono::steady_clock::now() - pressed;
  std::printf("F8 to the window shown again: %lld ms\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(latency).count()));
  desktop_.MoveTo(20, 20);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(desktop_.Pointer(), std::make_pair(20, 20)) << "nothing is sent after the stop";
}

}  // namespace
}  // namespace lansuo
