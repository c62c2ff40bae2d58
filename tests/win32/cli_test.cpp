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

#include "imagesearch/bmp.h"
#include "platform/win32/win32_platform.h"
#include "script/lines.h"
#include "script/script_file.h"
#include "support/hook_log.h"
#include "support/wait.h"
#include "win32/desktop_support.h"

#ifndef LANSUO_CLI_PATH
#error "LANSUO_CLI_PATH names the lansuo-cli.exe under test"
#endif

namespace lansuo {
namespace {

using lansuo::testing::HookLog;
using lansuo::testing::PatternWindow;
using lansuo::testing::PressOnDesktop;
using lansuo::testing::StartXdotool;
using lansuo::testing::WaitFor;
using namespace std::chrono_literals;

std::wstring Wide(std::string_view text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

// A Unix path as Wine sees it: on drive Z.
std::string UnixToWindowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') {
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    path = "Z:" + path;
  }
  return path;
}

std::string CliPath() { return UnixToWindowsPath(LANSUO_CLI_PATH); }

std::string ReadWhole(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

bool WriteWhole(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  return CloseHandle(file) && ok;
}

// A scratch folder of the test's own, removed with what is in it.
class Scratch {
 public:
  Scratch() {
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    dir_ = std::wstring(temp) + L"lansuo-cli-test-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(dir_.c_str(), nullptr);
  }
  ~Scratch() {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((dir_ + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") DeleteFileW((dir_ + L"\\" + name).c_str());
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(dir_.c_str());
  }
  std::wstring Wide(const std::wstring& name) const { return dir_ + L"\\" + name; }
  std::string Path(const std::string& name) const {
    std::wstring wide = Wide(lansuo::Wide(name));
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string path(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, path.data(), n, nullptr, nullptr);
    return path;
  }

 private:
  std::wstring dir_;
};

// lansuo-cli.exe with its standard output and error going to files of the
// scratch folder, without a console of its own unless `flags` say otherwise;
// ended when the test is done with it.
class Cli {
 public:
  Cli(const Scratch& scratch, const std::vector<std::string>& words,
      DWORD flags = CREATE_NO_WINDOW)
      : out_(scratch.Wide(L"cli.out")), err_(scratch.Wide(L"cli.err")) {
    std::wstring command = L"\"" + Wide(CliPath()) + L"\"";
    for (const std::string& word : words) command += L" \"" + Wide(word) + L"\"";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    auto open = [&](const std::wstring& path, DWORD access, DWORD disposition) {
      return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                         disposition, 0, nullptr);
    };
    HANDLE in = open(L"NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE out = open(out_, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = open(err_, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, flags, nullptr,
                              nullptr, &startup, &process_);
    if (!started_) ADD_FAILURE() << "cannot start " << CliPath() << ": error " << GetLastError();
    for (HANDLE h : {in, out, err}) {
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
  }
  ~Cli() {
    if (!started_) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 99);
      WaitForSingleObject(process_.hProcess, 20000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  Cli(const Cli&) = delete;
  Cli& operator=(const Cli&) = delete;

  bool started() const { return started_; }
  DWORD id() const { return process_.dwProcessId; }
  std::string out() const { return ReadWhole(out_); }
  // Standard error is a console stream, text mode: "\r\n" read as "\n".
  std::string err() const {
    std::string text = ReadWhole(err_);
    std::erase(text, '\r');
    return text;
  }
  // The exit status, or nothing while it still runs after `deadline`.
  std::optional<DWORD> WaitForExit(std::chrono::milliseconds deadline = 60s) {
    if (!started_) return std::nullopt;
    if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(deadline.count())) !=
        WAIT_OBJECT_0) {
      return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  std::wstring out_, err_;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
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
  Scratch scratch;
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
    const std::wstring kept = Wide(UnixToWindowsPath(keep));
    EXPECT_TRUE(CopyFileW(Wide(out).c_str(), kept.c_str(), FALSE)) << "copy to " << keep;
    EXPECT_TRUE(WriteWhole(kept + L".txt", plaintext)) << "write " << keep << ".txt";
  }
}

TEST(WindowsCliLive, RunMovesThePointerAndF8StopsAnEndlessRun) {
  Scratch scratch;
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

// Ctrl-C on the program's console: as F8, the endless run ends with 0. The
// test joins that console to press it, ignoring Ctrl-C itself.
TEST(WindowsCliLive, CtrlCStopsAnEndlessRun) {
  Scratch scratch;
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
  Scratch scratch;
  // The picture file: the window's pixels as a 24-bit BMP, rows bottom first.
  std::string bmp = BlankBmp24(kWidth, kHeight);
  ASSERT_FALSE(bmp.empty());
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      size_t at = kBmp24HeaderBytes +
                  static_cast<size_t>(kHeight - 1 - y) * static_cast<size_t>(Bmp24Stride(kWidth)) +
                  static_cast<size_t>(x) * 3;
      uint32_t rgb = PixelAt(x, y);
      bmp[at] = static_cast<char>(rgb & 0xFF);
      bmp[at + 1] = static_cast<char>(rgb >> 8 & 0xFF);
      bmp[at + 2] = static_cast<char>(rgb >> 16 & 0xFF);
    }
  }
  const std::wstring picture = scratch.Wide(L"pattern.bmp");
  HANDLE file = CreateFileW(picture.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD wrote = 0;
  WriteFile(file, bmp.data(), static_cast<DWORD>(bmp.size()), &wrote, nullptr);
  CloseHandle(file);
  ASSERT_EQ(wrote, bmp.size());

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
  auto screen = OpenWin32Screen(nullptr);
  ASSERT_TRUE(screen);
  ASSERT_TRUE(WaitFor([&] {
    ScreenSize size = screen->GetDisplaySize();
    std::string capture = screen->CaptureScreen(size.width, size.height);
    if (capture.size() < kBmp24HeaderBytes) return false;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        size_t at = kBmp24HeaderBytes +
                    static_cast<size_t>(size.height - 1 - kTop - y) *
                        static_cast<size_t>(Bmp24Stride(size.width)) +
                    static_cast<size_t>(kLeft + x) * 3;
        uint32_t rgb = PixelAt(x, y);
        if (static_cast<uint8_t>(capture[at]) != (rgb & 0xFF) ||
            static_cast<uint8_t>(capture[at + 1]) != (rgb >> 8 & 0xFF) ||
            static_cast<uint8_t>(capture[at + 2]) != (rgb >> 16 & 0xFF)) {
          return false;
        }
      }
    }
    return true;
  }, 30s)) << "the pattern window never showed on the desktop";
  Cli cli(scratch, {"find", scratch.Path("pattern.bmp")});
  auto code = cli.WaitForExit();
  ASSERT_TRUE(code) << "find did not end";
  EXPECT_EQ(*code, 0u) << cli.err();
  EXPECT_EQ(cli.out(), "found " + std::to_string(kLeft) + " " + std::to_string(kTop) + "\n");
}

}  // namespace
}  // namespace lansuo
