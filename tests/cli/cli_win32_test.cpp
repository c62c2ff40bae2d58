// lansuo-cli.exe on a real desktop, driven from outside: under Wine, inside
// the virtual desktop (in_virtual_desktop.sh), where the program started
// here shares the desktop, its hooks and F8. Input from outside comes from
// xdotool on the X server below Wine.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/files.h"
#include "imagesearch/bmp.h"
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
using lansuo::testing::PatternBmp;
using lansuo::testing::PatternWindow;
using lansuo::testing::ShowsPattern;
using lansuo::testing::PressOnDesktop;
using lansuo::testing::Scratch;
using lansuo::testing::StartXdotool;
using lansuo::testing::UnixToWindowsPath;
using lansuo::testing::WaitFor;
using namespace std::chrono_literals;

std::string CliPath() { return UnixToWindowsPath(LANSUO_CLI_PATH); }

// lansuo-cli.exe as a child of the test.
class Cli : public ChildProcess {
 public:
  Cli(const Scratch& scratch, const std::vector<std::string>& words,
      DWORD flags = CREATE_NO_WINDOW)
      : ChildProcess(CliPath(), words,
                     {.output_folder = scratch.dir(), .creation_flags = flags}) {}
};

POINT CursorPos() {
  POINT point{-1, -1};
  GetCursorPos(&point);
  return point;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::string_view line : SplitLines(text)) lines.emplace_back(line);
  return lines;
}

TEST(WindowsCliLive, RecordKeepsOutsideInputUntilF8) {
  Scratch scratch("cli-test");
  const std::string out = scratch.Path("out.l");
  // The test's own hooks go in first, so they come after the program's in
  // the chain: what they see, the recording has seen.
  auto hooks = OpenWin32InputHooks(nullptr);
  ASSERT_TRUE(hooks);
  HookLog log;
  ASSERT_TRUE(hooks->InstallMouse(log.MouseHandler()));
  ASSERT_TRUE(hooks->InstallKeyboard(log.KeyHandler()));

  Cli cli(scratch, {"record", out});
  ASSERT_TRUE(cli.started());
  ASSERT_TRUE(WaitFor([&] { return cli.err().find("recording; press F8 to stop\n") == 0; }, 60s))
      << "the recording did not start: " << cli.err();

  // One command at a time, each once the hooks have seen it.
  ASSERT_TRUE(StartXdotool(L"mousemove 200 150"));
  RawMouseEvent move{};
  ASSERT_TRUE(WaitFor([&] {
    return log.SawMouse([&](const RawMouseEvent& e) {
      if (e.message != kWmMouseMove) return false;
      move = e;
      return true;
    });
  }, 30s)) << "xdotool's move did not reach the hooks";
  ASSERT_TRUE(StartXdotool(L"click 1"));
  ASSERT_TRUE(WaitFor([&] {
    return log.SawMouse([](const RawMouseEvent& e) { return e.message == kWmLButtonUp; });
  }, 30s)) << "xdotool's click did not reach the hooks";
  ASSERT_TRUE(PressOnDesktop(L"x"));
  ASSERT_TRUE(WaitFor([&] {
    return log.SawKey([](const RawKeyEvent& e) { return e.vk_code == 'X' && e.flags & kHookKeyUp; });
  }, 30s)) << "xdotool's key did not reach the hooks";
  ASSERT_TRUE(PressOnDesktop(L"F8"));
  auto code = cli.WaitForExit();
  ASSERT_TRUE(code) << "F8 did not stop the recording: " << cli.err();
  EXPECT_EQ(*code, 0u) << cli.err();
  EXPECT_EQ(cli.err(), "recording; press F8 to stop\n");

  // Every event, each followed by the time before it; F8 is not in it.
  const std::string plaintext = ReadScriptFile(out);
  const std::vector<std::string> lines = Lines(plaintext);
  const std::vector<std::string> events = {
      "124," + std::to_string(move.x) + "," + std::to_string(move.y), "125", "126", "101,88",
      "102,88"};
  ASSERT_EQ(lines.size(), 2 * events.size()) << plaintext;
  for (size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[2 * i], events[i]);
    ScriptLine delay = SplitLine(lines[2 * i + 1]);
    EXPECT_EQ(delay.code, "160");
    EXPECT_EQ(delay.params.size(), 1u);
  }

  // scripts/test-windows has the Linux lansuo-cli decode the file too: it
  // must read the same lines from it.
  if (const char* keep = std::getenv("LANSUO_KEEP_RECORDING"); keep && *keep && !HasFailure()) {
    const std::string kept = UnixToWindowsPath(keep);
    EXPECT_TRUE(WriteFileAtomic(kept, ReadWholeFile(out))) << "copy to " << keep;
    EXPECT_TRUE(WriteFileAtomic(kept + ".txt", plaintext)) << "write " << keep << ".txt";
  }
}

TEST(WindowsCliLive, RunMovesThePointerAndF8StopsAnEndlessRun) {
  Scratch scratch("cli-test");
  const std::string once = scratch.Path("once.l");
  ASSERT_TRUE(WriteScriptFile(once, "124,321,123|160,10"));
  {
    Cli cli(scratch, {"run", once, "--loops", "1"});
    auto code = cli.WaitForExit();
    ASSERT_TRUE(code) << "a run of one pass did not end";
    EXPECT_EQ(*code, 0u) << cli.err();
    POINT at = CursorPos();
    EXPECT_TRUE(at.x == 321 && at.y == 123) << "the pointer is at " << at.x << "," << at.y;
  }

  // Back and forth for ever, until F8.
  const std::string endless = scratch.Path("endless.l");
  ASSERT_TRUE(WriteScriptFile(endless, "124,400,300|160,20|124,410,310|160,20"));
  Cli cli(scratch, {"run", endless});
  for (POINT want : {POINT{400, 300}, POINT{410, 310}}) {
    ASSERT_TRUE(WaitFor([&] {
      POINT at = CursorPos();
      return at.x == want.x && at.y == want.y;
    }, 60s)) << "the endless run never moved the pointer to " << want.x << "," << want.y;
  }
  ASSERT_TRUE(PressOnDesktop(L"F8"));
  auto code = cli.WaitForExit();
  ASSERT_TRUE(code) << "F8 did not stop the endless run: " << cli.err();
  EXPECT_EQ(*code, 0u) << cli.err();
}

// --stop-on-input: the run's own moves (SendInput, marked injected) never stop
// it; the user's mouse does, as F8 would. xdotool's moves reach Wine from the
// X server as a device's moves, so Windows programs see them as the user's.
TEST(WindowsCliLive, StopOnInputStopsForTheUserOnly) {
  Scratch scratch("cli-test");
  const std::string once = scratch.Path("far.l");
  ASSERT_TRUE(WriteScriptFile(
      once, "124,100,100|160,10|124,700,500|160,10|124,60,550|160,10|124,321,123|160,10"));
  {
    Cli cli(scratch, {"run", once, "--loops", "1", "--stop-on-input"});
    auto code = cli.WaitForExit();
    ASSERT_TRUE(code) << "a run of one pass did not end";
    EXPECT_EQ(*code, 0u) << cli.err();
    POINT at = CursorPos();
    EXPECT_TRUE(at.x == 321 && at.y == 123)
        << "the run stopped before its last move: the pointer is at " << at.x << "," << at.y;
  }

  const std::string endless = scratch.Path("endless.l");
  ASSERT_TRUE(WriteScriptFile(endless, "124,400,300|160,20|124,410,310|160,20"));
  Cli cli(scratch, {"run", endless, "--stop-on-input"});
  for (POINT want : {POINT{400, 300}, POINT{410, 310}}) {
    ASSERT_TRUE(WaitFor([&] {
      POINT at = CursorPos();
      return at.x == want.x && at.y == want.y;
    }, 60s)) << "the endless run never moved the pointer to " << want.x << "," << want.y;
  }
  ASSERT_TRUE(StartXdotool(L"mousemove 700 500"));
  auto code = cli.WaitForExit();
  ASSERT_TRUE(code) << "the user's move did not stop the run: " << cli.err();
  EXPECT_EQ(*code, 0u) << cli.err();
  EXPECT_EQ(cli.err(), "running; press F8 to stop\n");
}

// Ctrl-C on the program's console: as F8, the endless run ends with 0. The
// test joins that console to press it, ignoring Ctrl-C itself.
TEST(WindowsCliLive, CtrlCStopsAnEndlessRun) {
  Scratch scratch("cli-test");
  const std::string endless = scratch.Path("endless.l");
  ASSERT_TRUE(WriteScriptFile(endless, "124,500,400|160,20|124,510,410|160,20"));
  Cli cli(scratch, {"run", endless}, CREATE_NEW_CONSOLE);
  ASSERT_TRUE(cli.started());
  for (POINT want : {POINT{500, 400}, POINT{510, 410}}) {
    ASSERT_TRUE(WaitFor([&] {
      POINT at = CursorPos();
      return at.x == want.x && at.y == want.y;
    }, 60s)) << "the endless run never moved the pointer to " << want.x << "," << want.y;
  }
  FreeConsole();
  ASSERT_TRUE(AttachConsole(cli.id())) << "cannot join the console: error " << GetLastError();
  SetConsoleCtrlHandler(nullptr, TRUE);
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0))
      << "cannot press Ctrl-C: error " << GetLastError();
  auto code = cli.WaitForExit();
  FreeConsole();
  ASSERT_TRUE(code) << "Ctrl-C did not stop the endless run: " << cli.err();
  EXPECT_EQ(*code, 0u) << cli.err();
}

// A window whose pixels are known, at a place of its own: each pixel's colour
// is made of its position.
constexpr int kLeft = 100, kTop = 60, kWidth = 29, kHeight = 17;

uint32_t PixelAt(int x, int y) {  // 0x00RRGGBB
  return static_cast<uint32_t>((x * 8 + 3) << 16 | (y * 13 + 5) << 8 | ((x + y) * 5 + 7));
}

TEST(WindowsCliLive, FindSeesAPictureOnTheDesktop) {
  Scratch scratch("cli-test");
  ASSERT_TRUE(WriteFileAtomic(scratch.Path("pattern.bmp"), PatternBmp(kWidth, kHeight, PixelAt)));

  // Not there yet.
  {
    Cli cli(scratch, {"find", scratch.Path("pattern.bmp")});
    auto code = cli.WaitForExit();
    ASSERT_TRUE(code) << "find did not end";
    EXPECT_EQ(*code, 1u) << cli.err();
    EXPECT_EQ(cli.out(), "not found\n");
  }

  PatternWindow window(kLeft, kTop, kWidth, kHeight, PixelAt);
  ASSERT_TRUE(window.made()) << "no pattern window";

  // Once the desktop shows the window (as the program's own capture sees
  // it), the program finds it there.
  ASSERT_TRUE(WaitFor([&] { return ShowsPattern(kLeft, kTop, kWidth, kHeight, PixelAt); }, 30s))
      << "the pattern window never showed on the desktop";
  Cli cli(scratch, {"find", scratch.Path("pattern.bmp")});
  auto code = cli.WaitForExit();
  ASSERT_TRUE(code) << "find did not end";
  EXPECT_EQ(*code, 0u) << cli.err();
  EXPECT_EQ(cli.out(), "found " + std::to_string(kLeft) + " " + std::to_string(kTop) + "\n");
}

// Noise, so any 32 x 32 part of it shows once on the desktop.
uint32_t NoiseAt(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h & 0xffffffu;
}

// Recorded with its anchor through the program's hooks, a press lands on the
// same pixel of its window after the window moved.
TEST(WindowsCliLive, AnchoredRunFollowsAMovedWindow) {
  constexpr int kNoiseWidth = 200, kNoiseHeight = 120;
  Scratch scratch("cli-test");
  const std::string out = scratch.Path("take.l");
  auto hooks = OpenWin32InputHooks(nullptr);
  ASSERT_TRUE(hooks);
  HookLog log;
  ASSERT_TRUE(hooks->InstallMouse(log.MouseHandler()));
  ASSERT_TRUE(hooks->InstallKeyboard(log.KeyHandler()));

  // The window goes where the pointer is, its corner 60, 30 above-left.
  ASSERT_TRUE(StartXdotool(L"mousemove 260 230"));
  RawMouseEvent move{};
  ASSERT_TRUE(WaitFor([&] {
    return log.SawMouse([&](const RawMouseEvent& e) {
      if (e.message != kWmMouseMove) return false;
      move = e;
      return true;
    });
  }, 30s)) << "xdotool's move did not reach the hooks";
  const int left = move.x - 60, top = move.y - 30;
  PatternWindow window(left, top, kNoiseWidth, kNoiseHeight, NoiseAt);
  ASSERT_TRUE(window.made()) << "no pattern window";
  ASSERT_TRUE(WaitFor([&] { return ShowsPattern(left, top, kNoiseWidth, kNoiseHeight, NoiseAt); },
                      30s))
      << "the pattern window never showed on the desktop";

  Cli record(scratch, {"record", out});
  ASSERT_TRUE(record.started());
  ASSERT_TRUE(WaitFor([&] { return record.err().find("recording; press F8 to stop\n") == 0; }, 60s))
      << "the recording did not start: " << record.err();
  ASSERT_TRUE(StartXdotool(L"click 1"));
  ASSERT_TRUE(WaitFor([&] { return window.Presses().size() == 1; }, 30s))
      << "xdotool's click did not reach the window";
  ASSERT_TRUE(WaitFor([&] {
    return log.SawMouse([](const RawMouseEvent& e) { return e.message == kWmLButtonUp; });
  }, 30s)) << "xdotool's click did not reach the hooks";
  ASSERT_TRUE(PressOnDesktop(L"F8"));
  auto code = record.WaitForExit();
  ASSERT_TRUE(code) << "F8 did not stop the recording: " << record.err();
  ASSERT_EQ(*code, 0u) << record.err();
  ASSERT_TRUE(IsFile(out + ".anchors")) << "no anchors beside the take";

  const int new_left = left + 300, new_top = top + 200;
  window.MoveTo(new_left, new_top);
  ASSERT_TRUE(WaitFor([&] {
    return ShowsPattern(new_left, new_top, kNoiseWidth, kNoiseHeight, NoiseAt);
  }, 30s)) << "the moved window never showed on the desktop";
  Cli run(scratch, {"run", out, "--anchored", "--anchor-wait", "10", "--loops", "1"});
  code = run.WaitForExit(120s);
  ASSERT_TRUE(code) << "the anchored run did not end: " << run.err();
  EXPECT_EQ(*code, 0u) << run.err();
  ASSERT_TRUE(WaitFor([&] { return window.Presses().size() == 2; }, 30s))
      << "the anchored press did not reach the window";
  const POINT pressed = window.Presses()[1];
  EXPECT_TRUE(pressed.x == new_left + 60 && pressed.y == new_top + 30)
      << "pressed at " << pressed.x << "," << pressed.y << ", not the recorded pixel";
}

}  // namespace
}  // namespace lansuo
