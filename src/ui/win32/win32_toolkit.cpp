#include "ui/win32/win32_toolkit.h"

// After windows.h.
#include <commctrl.h>
#include <commdlg.h>
#include <dwmapi.h>
#include <shellapi.h>
#include <shlobj.h>

#include <utility>

#include "base/win32_paths.h"
#include "ui/win32/win32_tray.h"
#include "ui/win32/win32_window.h"

namespace lansuo::ui {
namespace {

constexpr wchar_t kPostedClass[] = L"LansuoPosted";
constexpr UINT kRunPosted = WM_APP + 1;
// Room for any path the dialogs give back.
constexpr size_t kPathRoom = 32768;

// A filter as the forms write it, "录制脚本(*.l)" or several joined by ";;",
// as the dialogs take it: each description followed by its patterns.
std::wstring DialogFilter(const std::string& filter) {
  std::wstring out;
  size_t start = 0;
  while (start <= filter.size()) {
    size_t end = filter.find(";;", start);
    if (end == std::string::npos) end = filter.size();
    const std::string part = filter.substr(start, end - start);
    if (!part.empty()) {
      std::string patterns = "*.*";
      const size_t open = part.rfind('(');
      const size_t close = part.rfind(')');
      if (open != std::string::npos && close != std::string::npos && close > open + 1) {
        patterns = part.substr(open + 1, close - open - 1);
        for (char& c : patterns) {
          if (c == ' ') c = ';';
        }
      }
      out += Wide(part) + L'\0' + Wide(patterns) + L'\0';
    }
    start = end + 2;
  }
  if (out.empty()) out = std::wstring(L"*.*") + L'\0' + L"*.*" + L'\0';
  return out + L'\0';
}

HWND OwnerWindow(Window* owner) {
  auto* window = dynamic_cast<Win32Window*>(owner);
  return window ? window->Root() : nullptr;
}

std::string RunFileDialog(Window* owner, const std::string& title, const std::string& filter,
                          const std::string& folder, const std::string& suggested, bool save) {
  const std::wstring filters = DialogFilter(filter);
  const std::wstring caption = Wide(title);
  std::wstring start_folder;
  std::wstring start_file;
  if (!win32::WidePath(folder, start_folder)) start_folder.clear();
  if (!win32::WidePath(suggested, start_file) || start_file.size() >= kPathRoom) {
    start_file.clear();
  }
  std::wstring path(kPathRoom, L'\0');
  path.replace(0, start_file.size(), start_file);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = OwnerWindow(owner);
  dialog.lpstrFilter = filters.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrInitialDir = start_folder.empty() ? nullptr : start_folder.c_str();
  dialog.lpstrTitle = caption.c_str();
  // Any typed name is taken; the caller reports one it cannot read.
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING;
  if (save) dialog.Flags |= OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  if (!chosen) return {};
  return win32::Utf8Path(std::wstring_view(path.c_str()));
}

}  // namespace

Win32Toolkit::Win32Toolkit() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES;
  InitCommonControlsEx(&controls);
  WNDCLASSEXW posted{};
  posted.cbSize = sizeof posted;
  posted.lpfnWndProc = PostedProc;
  posted.hInstance = GetModuleHandleW(nullptr);
  posted.lpszClassName = kPostedClass;
  RegisterClassExW(&posted);
  posted_window_ = CreateWindowExW(0, kPostedClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(posted_window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32Toolkit::~Win32Toolkit() {
  windows_.clear();
  if (posted_window_) {
    SetWindowLongPtrW(posted_window_, GWLP_USERDATA, 0);
    DestroyWindow(posted_window_);
  }
}

LRESULT CALLBACK Win32Toolkit::PostedProc(HWND hwnd, UINT message, WPARAM wparam,
                                          LPARAM lparam) {
  if (message == kRunPosted) {
    if (auto* self = reinterpret_cast<Win32Toolkit*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
      self->RunPosted();
    }
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void Win32Toolkit::Post(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(std::move(work));
  }
  // One wake-up per piece of work; one that is lost (a full queue) leaves
  // its work for the next.
  PostMessageW(posted_window_, kRunPosted, 0, 0);
}

void Win32Toolkit::RunPosted() {
  // What was there when it started: work that posts more runs on the next
  // wake-up, so the loop keeps handling input in between.
  size_t count;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    count = posted_.size();
  }
  for (; count > 0; --count) {
    std::function<void()> work;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (posted_.empty()) return;
      work = std::move(posted_.front());
      posted_.pop_front();
    }
    if (work) work();
  }
}

Window* Win32Toolkit::OpenWindow(const FormSpec& form, EventHandler handler, Window* owner,
                                 bool modal) {
  auto window = std::make_unique<Win32Window>(form, std::move(handler), OwnerWindow(owner), modal);
  Win32Window* raw = window.get();
  raw->Raise({EventType::kCreated, ""});
  raw->Show();
  if (modal) return nullptr;  // `window` goes with this scope: the form has closed
  windows_.push_back(std::move(window));
  return raw;
}

int Win32Toolkit::ShowMessage(const std::string& text, int style, const std::string& title) {
  return RunMessageBox(nullptr, text, style, title);
}

void Win32Toolkit::OpenUrl(const std::string& url) {
  // Only web addresses: the shell would start a program named by anything
  // else.
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return;
  ShellExecuteW(nullptr, L"open", Wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::string Win32Toolkit::ChooseFile(Window* owner, const std::string& title,
                                     const std::string& filter, const std::string& folder) {
  return RunFileDialog(owner, title, filter, folder, "", false);
}

std::string Win32Toolkit::ChooseSaveFile(Window* owner, const std::string& title,
                                         const std::string& filter,
                                         const std::string& suggested) {
  return RunFileDialog(owner, title, filter, "", suggested, true);
}

std::string Win32Toolkit::DesktopFolder() {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT,
                              path))) {
    return {};
  }
  return win32::Utf8Path(path);
}

// Handles what is pending, waits for the screen to show what was asked of
// it (a window hidden is off it), then handles what that brought.
std::unique_ptr<TrayIcon> Win32Toolkit::MakeTrayIcon(const TraySpec& tray,
                                                     TrayHandler handler) {
  return Win32TrayIcon::Make(tray, std::move(handler));
}

void Win32Toolkit::CloseMenus() {
  // The menus of this thread: a window's popup menu or the tray icon's,
  // whose TrackPopupMenu then returns without a choice.
  EndMenu();
}

void Win32Toolkit::ProcessEvents() {
  auto drain = [] {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop that ends on it
        return;
      }
      DispatchUiMessage(msg);
    }
  };
  drain();
  GdiFlush();
  DwmFlush();  // fails harmlessly where nothing composes the screen
  drain();
}

int Win32Toolkit::Run() {
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchUiMessage(msg);
  return static_cast<int>(msg.wParam);
}

}  // namespace lansuo::ui
