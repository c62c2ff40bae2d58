// lansuo.exe on a real desktop, driven from outside: under Wine, inside the
// virtual desktop (in_virtual_desktop.sh), with xdotool's mouse and keys on
// the X server below. The stories of the Linux end-to-end tests: F8 records
// from the window and the new row appears; a tick and F8 replay it, and F8
// stops it with the window back; a macro made in the editor with all four
// commands (its picture chosen in the real open-file dialog) is saved, run
// with F8, and clicks the picture shown on the desktop.
//
// The test finds the program's controls where their forms declare them, and
// reads them back with Win32 calls. Every step waits for what it needs, up to
// a generous deadline: the machines that run this are busy.

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/main_form.h"
#include "app/settings_window.h"
#include "base/files.h"
#include "base/folders.h"
#include "editor/editor_form.h"
#include "platform/win32/win32_platform.h"
#include "script/lines.h"
#include "script/script_file.h"
#include "support/form_places.h"
#include "support/hook_log.h"
#include "support/story_macro.h"
#include "support/wait.h"
#include "ui/form.h"
#include "support/child_process.h"
#include "support/desktop_support.h"

#ifndef LANSUO_APP_PATH
#error "LANSUO_APP_PATH names the lansuo.exe under test"
#endif

namespace lansuo {
namespace {

using lansuo::testing::ChildProcess;
using lansuo::testing::HookLog;
using lansuo::testing::PatternBmp;
using lansuo::testing::PatternWindow;
using lansuo::testing::PressOnDesktop;
using lansuo::testing::Scratch;
using lansuo::testing::ShowsPattern;
using lansuo::testing::StartXdotool;
using lansuo::testing::UnixToWindowsPath;
using lansuo::testing::WaitFor;
using lansuo::testing::Wide;
using namespace std::chrono_literals;

// How long a step may take on a loaded machine.
constexpr auto kDeadline = 30s;

// The picture the macro looks for, shown by the test at a place of its own.
constexpr int kPictureX = 700, kPictureY = 500, kPictureWidth = 24, kPictureHeight = 16;
uint32_t PictureAt(int x, int y) {  // 0x00RRGGBB
  return static_cast<uint32_t>((x * 10 + 7) << 16 | (y * 15 + 3) << 8 | ((x * y) % 200 + 40));
}

std::string Utf8(const std::wstring& wide) { return win32::Utf8Path(wide); }

POINT CursorPos() {
  POINT point{-1, -1};
  GetCursorPos(&point);
  return point;
}
bool PointerAt(int x, int y) {
  POINT at = CursorPos();
  return at.x == x && at.y == y;
}

// A window's text, also another process's (WM_GETTEXT is carried across).
std::string TextOf(HWND window) {
  wchar_t text[512] = {};
  DWORD_PTR got = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                      5000, &got);
  return Utf8(text);
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// Where a declared control lies in its window's client area.
RECT DeclaredRect(const ui::FormSpec& form, const std::string& name) {
  const lansuo::testing::Place place = lansuo::testing::DeclaredPlace(form, name);
  return {place.x, place.y, place.x + place.width, place.y + place.height};
}

// The lansuo.exe under test: the build's, or the one named by
// $LANSUO_APP_UNDER_TEST (scripts/test-windows runs these tests again on the
// program unzipped from its package).
std::string AppPath() {
  const char* other = std::getenv("LANSUO_APP_UNDER_TEST");
  return UnixToWindowsPath(other && *other ? other : LANSUO_APP_PATH);
}

// The program under test, with a data folder in the scratch folder unless
// `words` say otherwise, and the test's view of its windows.
class Program {
 public:
  Program(const Scratch& scratch, const std::string& data_root)
      : Program(AppPath(), scratch, {"--accept-disclaimer", "--data-root", data_root}) {}
  Program(const std::string& path, const Scratch& scratch, const std::vector<std::string>& words)
      : child_(path, words, {.output_folder = scratch.dir()}) {}
  // Closed as a user closes it, so that it ends by itself; the child process
  // is ended by force only when it has not within the deadline.
  ~Program() {
    if (HWND main = Main()) PostMessageW(main, WM_CLOSE, 0, 0);
    child_.WaitForExit(std::chrono::seconds(10));
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool started() const { return child_.started(); }
  DWORD id() const { return child_.id(); }
  std::string err() const { return child_.err(); }

  // The visible top-level windows of the program.
  std::vector<HWND> Windows() const {
    Search search{id(), {}};
    EnumWindows(&Program::Collect, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  // The visible window titled `title`, else null.
  HWND Titled(const std::string& title) const {
    for (HWND window : Windows()) {
      if (ClassOf(window) != L"#32768" && TextOf(window) == title) return window;
    }
    return nullptr;
  }
  HWND Main() const { return Titled(app::MainForm().title); }
  HWND Editor() const { return Titled(""); }
  // An open popup menu or drop-down list of the program.
  bool PopupShown() const {
    for (HWND window : Windows()) {
      if (ClassOf(window) == L"#32768" || ClassOf(window) == L"ComboLBox") return true;
    }
    return false;
  }

 private:
  struct Search {
    DWORD id;
    std::vector<HWND> found;
  };
  // EnumWindows' callback: a stdcall function on 32-bit Windows.
  static BOOL CALLBACK Collect(HWND window, LPARAM param) {
    auto* s = reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == s->id && IsWindowVisible(window)) s->found.push_back(window);
    return TRUE;
  }

  ChildProcess child_;
};

// The visible control of `window` at the place `form` declares for `name`
// (left, top and width: a drop-down list's height is the font's).
struct ControlSearch {
  HWND window;
  RECT want;
  HWND found;
};

BOOL CALLBACK MatchControl(HWND child, LPARAM param) {
  auto* s = reinterpret_cast<ControlSearch*>(param);
  if (!IsWindowVisible(child)) return TRUE;
  RECT rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, s->window, reinterpret_cast<POINT*>(&rect), 2);
  if (rect.left == s->want.left && rect.top == s->want.top &&
      rect.right - rect.left == s->want.right - s->want.left) {
    s->found = child;
    return FALSE;
  }
  return TRUE;
}

HWND ControlOf(HWND window, const ui::FormSpec& form, const std::string& name) {
  if (!window) return nullptr;
  ControlSearch search{window, DeclaredRect(form, name), nullptr};
  EnumChildWindows(window, MatchControl, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A rectangle another process's control writes into its own memory (the
// list and tab controls' item places), in screen coordinates.
std::optional<RECT> RemoteRect(HWND control, UINT message, WPARAM wparam, LONG left) {
  DWORD owner = 0;
  GetWindowThreadProcessId(control, &owner);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                               owner);
  if (!process) return std::nullopt;
  std::optional<RECT> result;
  void* remote = VirtualAllocEx(process, nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE);
  RECT rect{left, 0, 0, 0};
  SIZE_T moved = 0;
  DWORD_PTR answer = 0;
  if (remote && WriteProcessMemory(process, remote, &rect, sizeof rect, &moved) &&
      SendMessageTimeoutW(control, message, wparam, reinterpret_cast<LPARAM>(remote),
                          SMTO_ABORTIFHUNG, 5000, &answer) &&
      answer && ReadProcessMemory(process, remote, &rect, sizeof rect, &moved)) {
    MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    result = rect;
  }
  if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return result;
}

POINT Centre(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

LRESULT Ask(HWND control, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(control, message, wparam, lparam, SMTO_ABORTIFHUNG, 5000, &answer);
  return static_cast<LRESULT>(answer);
}

int RowCount(HWND list) { return static_cast<int>(Ask(list, LVM_GETITEMCOUNT)); }
bool RowTicked(HWND list, int row) {
  return (Ask(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK) >> 12) == 2;
}

class AppEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    data_root_ = scratch_.Path("数据");
    ASSERT_TRUE(CreateFolderPath(RecordingsFolder(data_root_)));
    ASSERT_TRUE(CreateFolderPath(MacrosFolder(data_root_)));
    // The test's hooks show when the input from outside has arrived.
    hooks_ = OpenWin32InputHooks(nullptr);
    ASSERT_TRUE(hooks_);
    ASSERT_TRUE(hooks_->InstallMouse(log_.MouseHandler()));
    ASSERT_TRUE(hooks_->InstallKeyboard(log_.KeyHandler()));
  }

  void StartApp() {
    program_.emplace(scratch_, data_root_);
    ASSERT_TRUE(program_->started());
    ASSERT_TRUE(WaitFor([&] { return program_->Main() != nullptr; }, 60s))
        << "the main window did not appear: " << program_->err();
    main_ = program_->Main();
  }

  // The number of outside (not injected) events the hooks have seen that
  // satisfy `pred`.
  size_t OutsideButtonUps() {
    std::lock_guard lock(log_.mutex);
    return static_cast<size_t>(std::count_if(log_.mouse.begin(), log_.mouse.end(),
                                             [](const RawMouseEvent& e) {
                                               return e.message == kWmLButtonUp &&
                                                      !(e.flags & LLMHF_INJECTED);
                                             }));
  }
  size_t OutsideKeyUps() {
    std::lock_guard lock(log_.mutex);
    return static_cast<size_t>(std::count_if(
        log_.keys.begin(), log_.keys.end(), [](const RawKeyEvent& e) {
          return (e.flags & kHookKeyUp) && !(e.flags & LLKHF_INJECTED);
        }));
  }

  // Input from outside, each step once the hooks have seen all of it (one
  // xdotool at a time: two could overtake each other).
  size_t OutsideMovesTo(int x, int y) {
    std::lock_guard lock(log_.mutex);
    return static_cast<size_t>(std::count_if(
        log_.mouse.begin(), log_.mouse.end(), [x, y](const RawMouseEvent& e) {
          return e.message == kWmMouseMove && e.x == x && e.y == y && !(e.flags & LLMHF_INJECTED);
        }));
  }

  // A move that goes anywhere is done once the hooks have seen it: Wine
  // merges a motion with the next one that comes before it is handled.
  void MoveTo(int x, int y) {
    const bool there = PointerAt(x, y);
    const size_t before = OutsideMovesTo(x, y);
    ASSERT_TRUE(StartXdotool(L"mousemove " + std::to_wstring(x) + L" " + std::to_wstring(y)));
    ASSERT_TRUE(WaitFor([&] { return PointerAt(x, y) && (there || OutsideMovesTo(x, y) > before); },
                        kDeadline))
        << "xdotool's move to " << x << "," << y << " did not arrive";
  }
  void Click(POINT at, int count = 1) {
    const size_t before = OutsideButtonUps();
    ASSERT_TRUE(StartXdotool(L"mousemove " + std::to_wstring(at.x) + L" " +
                             std::to_wstring(at.y) + L" click --repeat " +
                             std::to_wstring(count) + L" --delay 60 1"));
    ASSERT_TRUE(WaitFor([&] { return OutsideButtonUps() >= before + count; }, kDeadline))
        << "xdotool's click at " << at.x << "," << at.y << " did not arrive";
  }
  // Keys by xdotool's names ("F8", "Down", "ctrl+a"), or text typed.
  void Keys(const std::wstring& keys, size_t ups) {
    const size_t before = OutsideKeyUps();
    ASSERT_TRUE(PressOnDesktop(keys));
    ASSERT_TRUE(WaitFor([&] { return OutsideKeyUps() >= before + ups; }, kDeadline))
        << "xdotool's keys " << Utf8(keys) << " did not arrive";
  }
  void Key(const std::wstring& key) { Keys(key, key.find(L'+') == std::wstring::npos ? 1 : 2); }
  void Type(const std::string& text) {
    const size_t before = OutsideKeyUps();
    ASSERT_TRUE(StartXdotool(
        L"search --name \"^lansuo-test - Wine desktop$\" windowfocus --sync type --delay 40 \"" +
        Wide(text) + L"\""));
    ASSERT_TRUE(WaitFor([&] { return OutsideKeyUps() >= before + text.size(); }, kDeadline))
        << "xdotool's typing of " << text << " did not arrive";
  }

  // A click on the middle of a control the form declares.
  void ClickControl(HWND window, const ui::FormSpec& form, const std::string& name,
                    int count = 1) {
    HWND control = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (control = ControlOf(window, form, name)) != nullptr; },
                        kDeadline))
        << "no visible " << name << " where " << form.name << " declares it";
    RECT rect;
    GetWindowRect(control, &rect);
    Click(Centre(rect), count);
  }
  // A page of the main window's tab control, by a click on its tab.
  void ChoosePage(int page) {
    HWND tab = ControlOf(main_, app::MainForm(), app::kTab);
    ASSERT_TRUE(tab) << "no tab control";
    auto rect = RemoteRect(tab, TCM_GETITEMRECT, static_cast<WPARAM>(page), 0);
    ASSERT_TRUE(rect) << "no place for tab " << page;
    Click(Centre(*rect));
    ASSERT_TRUE(WaitFor([&] { return Ask(tab, TCM_GETCURSEL) == page; }, kDeadline))
        << "the tab click did not show page " << page;
  }
  // Ticks a list's row as a user does without aiming at the box: the row
  // selected with a click, then Space.
  void TickRow(HWND list, int row) {
    auto rect = RemoteRect(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), LVIR_LABEL);
    ASSERT_TRUE(rect) << "no place for row " << row;
    Click(Centre(*rect));
    Key(L"space");
    ASSERT_TRUE(WaitFor([&] { return RowTicked(list, row); }, kDeadline))
        << "row " << row << " was not ticked";
  }
  // Chooses item `index` of the popup menu that opens, with the keys (Wine
  // keeps a menu's items in the program's own memory, out of the test's
  // reach).
  void ChooseMenuItem(int index) {
    ASSERT_TRUE(WaitFor([&] { return program_->PopupShown(); }, kDeadline))
        << "the menu did not open";
    for (int i = 0; i <= index; ++i) Key(L"Down");
    Key(L"Return");
    ASSERT_TRUE(WaitFor([&] { return !program_->PopupShown(); }, kDeadline))
        << "the menu did not close";
  }
  // Replaces the text of an edit box, as typed.
  void SetBox(HWND window, const ui::FormSpec& form, const std::string& name,
              const std::string& text) {
    ClickControl(window, form, name);
    Key(L"End");
    Keys(L"shift+Home", 2);
    Type(text);
    HWND box = ControlOf(window, form, name);
    ASSERT_TRUE(WaitFor([&] { return TextOf(box) == text; }, kDeadline))
        << name << " reads \"" << TextOf(box) << "\", not \"" << text << "\"";
  }
  // The editor's command kind, chosen in its drop-down list with the keys.
  void ChooseKind(HWND editor, int index) {
    const ui::FormSpec& form = editor::MacroEditorForm();
    HWND selector = ControlOf(editor, form, editor::kKindSelector);
    ASSERT_TRUE(selector);
    ClickControl(editor, form, editor::kKindSelector);
    ASSERT_TRUE(WaitFor([&] { return program_->PopupShown(); }, kDeadline))
        << "the kind list did not open";
    const int steps = index - static_cast<int>(Ask(selector, CB_GETCURSEL));
    for (int i = 0; i < steps; ++i) Key(L"Down");
    // On a busy machine Wine's list can let a Return that came early pass
    // by: press it again while the list stays open.
    const auto give_up = std::chrono::steady_clock::now() + kDeadline;
    for (;;) {
      Key(L"Return");
      if (WaitFor([&] { return !program_->PopupShown(); }, 5s)) break;
      ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the kind list did not close";
    }
    ASSERT_EQ(Ask(selector, CB_GETCURSEL), index);
  }

  bool Hidden() { return !IsWindowVisible(main_); }

  Scratch scratch_{"app-e2e"};
  std::string data_root_;
  std::unique_ptr<InputHooks> hooks_;
  HookLog log_;
  std::optional<Program> program_;
  HWND main_ = nullptr;
};

// Without --data-root the data folder is soft_data beside the program, made
// at start with its two folders.
TEST_F(AppEndToEnd, KeepsItsDataBesideItByDefault) {
  const std::string copy = scratch_.Path("程序\\lansuo.exe");
  ASSERT_TRUE(CreateFolderPath(scratch_.Path("程序")));
  ASSERT_TRUE(CopyFileW(Wide(AppPath()).c_str(), Wide(copy).c_str(), FALSE));
  program_.emplace(copy, scratch_, std::vector<std::string>{"--accept-disclaimer"});
  ASSERT_TRUE(WaitFor([&] { return program_->Main() != nullptr; }, 60s))
      << "the main window did not appear: " << program_->err();
  const std::string data_root = scratch_.Path("程序\\soft_data");
  EXPECT_TRUE(IsFolder(RecordingsFolder(data_root))) << data_root;
  EXPECT_TRUE(IsFolder(MacrosFolder(data_root))) << data_root;
}

TEST_F(AppEndToEnd, RecordReplayAndStopWithF8) {
  ASSERT_NO_FATAL_FAILURE(StartApp());
  const ui::FormSpec& form = app::MainForm();
  ASSERT_NO_FATAL_FAILURE(ChoosePage(app::kRecorderPage));
  HWND status = ControlOf(main_, form, app::kRecorderStatus);
  HWND list = ControlOf(main_, form, app::kRecordingsList);
  ASSERT_TRUE(status && list) << "the recorder page's controls are not where declared";
  EXPECT_EQ(TextOf(status), app::kRecorderIdle);
  EXPECT_EQ(RowCount(list), 0);

  ASSERT_NO_FATAL_FAILURE(Key(L"F8"));  // recording: the window hides
  ASSERT_TRUE(WaitFor([&] { return Hidden(); }, kDeadline)) << "F8 did not start the recording";
  // The status says so once the hooks are in.
  ASSERT_TRUE(WaitFor([&] { return TextOf(status) == app::kRecorderRecording; }, kDeadline))
      << "the recording did not start; the status reads " << TextOf(status);
  // Moves paced apart, so the replay dwells where they went.
  ASSERT_NO_FATAL_FAILURE(MoveTo(300, 300));
  std::this_thread::sleep_for(100ms);
  ASSERT_NO_FATAL_FAILURE(MoveTo(400, 350));
  std::this_thread::sleep_for(100ms);
  ASSERT_NO_FATAL_FAILURE(Click({400, 350}));
  ASSERT_NO_FATAL_FAILURE(Key(L"F8"));  // saved, and the window is back with the new row
  ASSERT_TRUE(WaitFor([&] { return !Hidden(); }, kDeadline))
      << "the window did not return after the recording";
  ASSERT_TRUE(WaitFor([&] { return RowCount(list) == 1; }, kDeadline)) << "no new row";
  const std::vector<std::string> files = ListScriptFiles(RecordingsFolder(data_root_));
  ASSERT_EQ(files.size(), 1u);
  const std::string plaintext = ReadScriptFile(RecordingsFolder(data_root_) + "\\" + files[0]);
  const std::vector<std::string_view> lines = SplitLines(plaintext);
  auto has = [&](std::string_view line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  for (std::string_view line : {"124,300,300", "124,400,350", "125", "126"}) {
    EXPECT_TRUE(has(line)) << line << " is not in:\n" << plaintext;
  }
  EXPECT_EQ(plaintext.find("101,119"), std::string::npos) << "F8 itself is not recorded";
  long long length_ms = 0;
  for (std::string_view line : lines) {
    const ScriptLine parsed = SplitLine(line);
    if (parsed.code == "160" && !parsed.params.empty()) {
      length_ms += std::atoll(std::string(parsed.params[0]).c_str());
    }
  }

  // Ticked, it is what F8 runs.
  ASSERT_NO_FATAL_FAILURE(TickRow(list, 0));
  ASSERT_TRUE(WaitFor([&] { return TextOf(status) == app::kRecorderReady; }, kDeadline))
      << "the status reads " << TextOf(status);
  ASSERT_NO_FATAL_FAILURE(MoveTo(10, 10));
  ASSERT_NO_FATAL_FAILURE(Key(L"F8"));
  ASSERT_TRUE(WaitFor([&] { return Hidden(); }, kDeadline)) << "the replay did not start";
  EXPECT_TRUE(WaitFor([&] { return PointerAt(300, 300); }, kDeadline))
      << "the replay did not move to 300,300";
  EXPECT_TRUE(WaitFor([&] { return PointerAt(400, 350); }, kDeadline))
      << "the replay did not move to 400,350";

  // F8 stops it: the window is back and the pointer stays still.
  ASSERT_NO_FATAL_FAILURE(Key(L"F8"));
  ASSERT_TRUE(WaitFor([&] { return !Hidden(); }, kDeadline)) << "the window did not return";
  ASSERT_NO_FATAL_FAILURE(MoveTo(20, 20));
  // Nothing can be waited for here: a replay that went on would move the
  // pointer within a pass of the recording, which this outlasts.
  std::this_thread::sleep_for(std::chrono::milliseconds(length_ms) + 500ms);
  EXPECT_TRUE(PointerAt(20, 20)) << "nothing is sent after the stop";
}

// "设置" from the recordings list's menu: the speed typed and OK remember it.
TEST_F(AppEndToEnd, SettingsFromTheListsMenuRememberTheSpeed) {
  ASSERT_NO_FATAL_FAILURE(StartApp());
  const ui::FormSpec& main_form = app::MainForm();
  ASSERT_NO_FATAL_FAILURE(ChoosePage(app::kRecorderPage));
  ASSERT_NO_FATAL_FAILURE(ClickControl(main_, main_form, app::kRecordingsList, 2));
  ASSERT_EQ(main_form.menus[0].name, app::kRecordingMenu);
  const std::vector<std::string>& items = main_form.menus[0].items;
  const auto settings_item = std::find(items.begin(), items.end(), app::kSettingsItem);
  ASSERT_NE(settings_item, items.end());
  ASSERT_NO_FATAL_FAILURE(ChooseMenuItem(static_cast<int>(settings_item - items.begin())));
  HWND settings = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (settings = program_->Titled("设置")) != nullptr; }, kDeadline))
      << "设置 did not open";
  const ui::FormSpec& form = app::SettingsForm();
  ASSERT_NO_FATAL_FAILURE(SetBox(settings, form, app::kSpeedBox, "2"));
  ASSERT_NO_FATAL_FAILURE(ClickControl(settings, form, app::kSettingsOk));
  ASSERT_TRUE(WaitFor([&] { return program_->Titled("设置") == nullptr; }, kDeadline))
      << "设置 did not close on OK";
  const std::string settings_ini = data_root_ + "\\settings.ini";
  std::string text;
  EXPECT_TRUE(WaitFor([&] {
    text.clear();
    ReadFileLimited(settings_ini, text, 64 * 1024);
    return text.find("\nreplay_speed=2\n") != std::string::npos;
  }, kDeadline)) << "settings.ini holds: " << text;
}

TEST_F(AppEndToEnd, MacroMadeInTheEditorRunsWithF8) {
  // A recording for the replay command, and the picture: a file on the
  // desktop folder (where the open-file dialog starts) and on the screen.
  ASSERT_TRUE(WriteScriptFile(RecordingsFolder(data_root_) + "\\rec1.l", "124,300,200"));
  wchar_t desktop_folder[MAX_PATH] = {};
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY | CSIDL_FLAG_CREATE, nullptr, 0,
                             desktop_folder),
            S_OK);
  const std::string picture_name = "lansuo-e2e-" + std::to_string(GetCurrentProcessId()) + ".bmp";
  const std::string picture_file = Utf8(desktop_folder) + "\\" + picture_name;
  ASSERT_TRUE(WriteFileAtomic(picture_file,
                              PatternBmp(kPictureWidth, kPictureHeight, PictureAt)));
  struct Remove {
    std::string path;
    ~Remove() { RemoveFile(path); }
  } remove_picture{picture_file};
  PatternWindow shown(kPictureX, kPictureY, kPictureWidth, kPictureHeight, PictureAt);
  ASSERT_TRUE(WaitFor([&] {
    return ShowsPattern(kPictureX, kPictureY, kPictureWidth, kPictureHeight, PictureAt);
  }, kDeadline)) << "the picture did not show on the desktop";
  ASSERT_NO_FATAL_FAILURE(StartApp());

  // The macro page, its list's menu, "创建宏": the editor opens, the main
  // window hides.
  const ui::FormSpec& main_form = app::MainForm();
  ASSERT_NO_FATAL_FAILURE(ChoosePage(app::kMacroPage));
  ASSERT_NO_FATAL_FAILURE(ClickControl(main_, main_form, app::kMacrosList, 2));
  const std::vector<std::string>& items = main_form.menus[1].items;
  ASSERT_EQ(main_form.menus[1].name, app::kMacroMenu);
  const auto create = std::find(items.begin(), items.end(), app::kCreateMacroItem);
  ASSERT_NE(create, items.end());
  ASSERT_NO_FATAL_FAILURE(ChooseMenuItem(static_cast<int>(create - items.begin())));
  HWND editor = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (editor = program_->Editor()) != nullptr; }, kDeadline))
      << "the editor did not open";
  ASSERT_TRUE(WaitFor([&] { return Hidden(); }, kDeadline))
      << "the main window stays shown while a new macro is made";
  const ui::FormSpec& form = editor::MacroEditorForm();
  HWND commands = ControlOf(editor, form, editor::kCommandList);
  ASSERT_TRUE(commands) << "the command list is not where declared";

  // Replay rec1 once (the replay panel shows first, rec1 chosen).
  ASSERT_NO_FATAL_FAILURE(SetBox(editor, form, editor::kReplayLoopCount, "1"));
  ASSERT_NO_FATAL_FAILURE(ClickControl(editor, form, editor::kReplayAppend));
  ASSERT_TRUE(WaitFor([&] { return RowCount(commands) == 1; }, kDeadline));
  // Wait 0 seconds.
  ASSERT_NO_FATAL_FAILURE(ChooseKind(editor, 1));
  ASSERT_NO_FATAL_FAILURE(ClickControl(editor, form, editor::kWaitAppend));
  ASSERT_TRUE(WaitFor([&] { return RowCount(commands) == 2; }, kDeadline));
  // Find the picture, chosen in the open-file dialog, and click it.
  ASSERT_NO_FATAL_FAILURE(ChooseKind(editor, 2));
  ASSERT_NO_FATAL_FAILURE(ClickControl(editor, form, editor::kFindLoad));
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    dialog = program_->Titled(editor::kChoosePictureTitle);
    return dialog && GetForegroundWindow() == dialog;
  }, kDeadline)) << "the open-file dialog did not show in front";
  ASSERT_NO_FATAL_FAILURE(Type(picture_name));
  ASSERT_NO_FATAL_FAILURE(Key(L"Return"));
  ASSERT_TRUE(WaitFor([&] { return !program_->Titled(editor::kChoosePictureTitle); }, kDeadline))
      << "the open-file dialog did not close";
  ASSERT_NO_FATAL_FAILURE(ClickControl(editor, form, editor::kFindAppend));
  ASSERT_TRUE(WaitFor([&] { return RowCount(commands) == 3; }, kDeadline))
      << "the find-image command was not added (no picture loaded?)";
  // Loop once.
  ASSERT_NO_FATAL_FAILURE(ChooseKind(editor, 3));
  ASSERT_NO_FATAL_FAILURE(SetBox(editor, form, editor::kLoopCount, "1"));
  ASSERT_NO_FATAL_FAILURE(ClickControl(editor, form, editor::kLoopAppend));
  ASSERT_TRUE(WaitFor([&] { return RowCount(commands) == 4; }, kDeadline));
  // "保存并退出": the editor closes and the main window returns.
  ASSERT_NO_FATAL_FAILURE(ClickControl(editor, form, editor::kSaveButton));
  ASSERT_TRUE(WaitFor([&] { return !program_->Editor(); }, kDeadline))
      << "the editor did not close";
  ASSERT_TRUE(WaitFor([&] { return !Hidden(); }, kDeadline)) << "the main window did not return";

  EXPECT_EQ(testing::StoryMacroPicture(data_root_),
            PatternBmp(kPictureWidth, kPictureHeight, PictureAt));

  // Ticked, F8 runs it: the find-image command clicks the middle of the
  // picture. F8 stops it and the window returns.
  HWND list = ControlOf(main_, main_form, app::kMacrosList);
  ASSERT_TRUE(WaitFor([&] { return RowCount(list) == 1; }, kDeadline)) << "the macro is not listed";
  ASSERT_NO_FATAL_FAILURE(TickRow(list, 0));
  ASSERT_NO_FATAL_FAILURE(MoveTo(10, 10));
  ASSERT_NO_FATAL_FAILURE(Key(L"F8"));
  ASSERT_TRUE(WaitFor([&] { return Hidden(); }, kDeadline)) << "the run did not start";
  const int middle_x = kPictureX + kPictureWidth / 2, middle_y = kPictureY + kPictureHeight / 2;
  EXPECT_TRUE(WaitFor([&] {
    return log_.SawMouse([&](const RawMouseEvent& e) {
      return e.message == kWmLButtonUp && (e.flags & LLMHF_INJECTED) && e.x == middle_x &&
             e.y == middle_y;
    });
  }, kDeadline)) << "the picture was not clicked";
  ASSERT_NO_FATAL_FAILURE(Key(L"F8"));
  ASSERT_TRUE(WaitFor([&] { return !Hidden(); }, kDeadline)) << "the window did not return";
}

// The texts of a window's static controls, joined.
BOOL CALLBACK CollectStatic(HWND child, LPARAM param) {
  if (ClassOf(child) == L"Static") *reinterpret_cast<std::string*>(param) += TextOf(child) + "\n";
  return TRUE;
}

struct DialogSearch {
  DWORD process;
  HWND found;
};
// EnumWindows' callback: a stdcall function on 32-bit Windows.
BOOL CALLBACK MatchDialog(HWND window, LPARAM param) {
  auto* s = reinterpret_cast<DialogSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == s->process && IsWindowVisible(window) && ClassOf(window) == L"#32770") {
    s->found = window;
    return FALSE;
  }
  return TRUE;
}

// The visible dialog of the process (a message box), else null.
HWND DialogOf(DWORD process) {
  DialogSearch search{process, nullptr};
  EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Started from the desktop, lansuo.exe has no standard streams and no
// console to write to: what it says before its window (a usage error, the
// help) shows in a message box, and it ends with its status once the box is
// closed.
TEST(AppStart, WithoutAConsoleUsageAndHelpShowInAMessageBox) {
  struct Case {
    std::vector<std::string> words;
    const char* said;
    DWORD status;
  } cases[] = {{{"--hotkey", "Bogus"}, "--hotkey Bogus", 2}, {{"--help"}, "usage: lansuo", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0]);
    // No output folder: no standard streams, as from the desktop.
    ChildProcess process(AppPath(), c.words, {.creation_flags = DETACHED_PROCESS});
    ASSERT_TRUE(process.started());
    HWND box = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (box = DialogOf(process.id())) != nullptr; },
                        kDeadline))
        << "no message box";
    if (box) {
      std::string text;
      EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&text));
      EXPECT_NE(text.find(c.said), std::string::npos) << text;
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    const std::optional<DWORD> status = process.WaitForExit(30s);
    ASSERT_TRUE(status) << "the program did not end once the box was closed";
    EXPECT_EQ(*status, c.status);
  }
}

}  // namespace
}  // namespace lansuo
