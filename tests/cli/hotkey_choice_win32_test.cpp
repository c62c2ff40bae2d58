// lansuo-cli.exe with another key than F8, under Wine inside the virtual
// desktop (in_virtual_desktop.sh): F9 stops the recording, F8 is an
// ordinary key that the recording keeps.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/win32_platform.h"
#include "script/lines.h"
#include "script/script_file.h"
#include "support/hook_log.h"
#include "support/wait.h"
#include "support/child_process.h"
#include "support/desktop_support.h"

#ifndef LANSUO_CLI_PATH
#error "LANSUO_CLI_PATH names the lansuo-cli.exe under test"
#endif

namespace lansuo {
namespace {

using lansuo::testing::ChildProcess;
using lansuo::testing::HookLog;
using lansuo::testing::PressOnDesktop;
using lansuo::testing::Scratch;
using lansuo::testing::UnixToWindowsPath;
using lansuo::testing::WaitFor;
using namespace std::chrono_literals;

TEST(WindowsHotkeyChoice, RecordStopsOnTheChosenKeyAndKeepsF8) {
  Scratch scratch("hotkey-choice-test");
  const std::string out = scratch.Path("out.l");
  auto hooks = OpenWin32InputHooks(nullptr);
  ASSERT_TRUE(hooks);
  HookLog log;
  ASSERT_TRUE(hooks->InstallKeyboard(log.KeyHandler()));

  ChildProcess cli(UnixToWindowsPath(LANSUO_CLI_PATH), {"record", "--hotkey", "F9", out},
                   {.output_folder = scratch.dir()});
  ASSERT_TRUE(cli.started());
  ASSERT_TRUE(WaitFor([&] { return cli.err().find("recording; press F9 to stop\n") == 0; }, 60s))
      << "the recording did not start: " << cli.err();
  ASSERT_TRUE(PressOnDesktop(L"F8"));
  ASSERT_TRUE(WaitFor([&] {
    return log.SawKey([](const RawKeyEvent& e) { return e.vk_code == VK_F8 && e.flags & kHookKeyUp; });
  }, 30s)) << "F8 did not reach the hooks";
  ASSERT_TRUE(PressOnDesktop(L"F9"));
  auto code = cli.WaitForExit();
  ASSERT_TRUE(code) << "F9 did not stop the recording: " << cli.err();
  EXPECT_EQ(*code, 0u) << cli.err();

  std::vector<std::string_view> events;
  const std::string plaintext = ReadScriptFile(out);
  for (std::string_view line : SplitLines(plaintext)) {
    if (line.rfind("160,", 0) != 0) events.push_back(line);
  }
  EXPECT_EQ(events, (std::vector<std::string_view>{"101,119", "102,119"})) << plaintext;
}

}  // namespace
}  // namespace lansuo
