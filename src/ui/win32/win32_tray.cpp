#include "ui/win32/win32_tray.h"

// After windows.h.
#include <shellapi.h>

#include <cstdint>
#include <utility>

#include "imagesearch/bmp.h"
#include "ui/win32/win32_window.h"

namespace lansuo::ui {
namespace {

constexpr wchar_t kTrayClass[] = L"LansuoTray";
constexpr UINT kTrayMessage = WM_APP + 2;
constexpr UINT kIconId = 1;

// An icon of the picture's pixels, opaque; nullptr when the bytes are no
// picture the program reads.
HICON MakeIcon(const std::string& bytes) {
  DecodedPicture picture;
  if (!ReadBmp(bytes, picture)) return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;  // rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!colour || !bits) return nullptr;
  auto* out = static_cast<uint8_t*>(bits);
  const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  for (size_t i = 0; i < count; ++i) {
    out[i * 4] = picture.pixels[i * 3];
    out[i * 4 + 1] = picture.pixels[i * 3 + 1];
    out[i * 4 + 2] = picture.pixels[i * 3 + 2];
    out[i * 4 + 3] = 0xFF;
  }
  // An empty AND mask: every pixel shows.
  HBITMAP mask = CreateBitmap(picture.width, picture.height, 1, 1, nullptr);
  ICONINFO icon{};
  icon.fIcon = TRUE;
  icon.hbmMask = mask;
  icon.hbmColor = colour;
  HICON made = mask ? CreateIconIndirect(&icon) : nullptr;
  DeleteObject(colour);
  if (mask) DeleteObject(mask);
  return made;
}

// The shell's message when the task bar has been (re)made: the icon must be
// added again.
UINT TaskbarCreated() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

}  // namespace

std::wstring Win32TrayIcon::FitTip(const std::string& text, size_t room) {
  std::wstring tip = Wide(text);
  if (room == 0) return {};
  if (tip.size() > room - 1) {
    tip.resize(room - 1);
    if (!tip.empty() && tip.back() >= 0xD800 && tip.back() <= 0xDBFF) tip.pop_back();
  }
  return tip;
}

std::unique_ptr<Win32TrayIcon> Win32TrayIcon::Make(const TraySpec& tray, TrayHandler handler) {
  std::unique_ptr<Win32TrayIcon> icon(new Win32TrayIcon(tray, std::move(handler)));
  return icon->added_ ? std::move(icon) : nullptr;
}

Win32TrayIcon::Win32TrayIcon(const TraySpec& tray, TrayHandler handler)
    : items_(tray.items), menu_allowed_(tray.menu_allowed), handler_(std::move(handler)), plain_(MakeIcon(tray.picture)),
      busy_(MakeIcon(tray.busy_picture)) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = Proc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kTrayClass;
  RegisterClassExW(&window_class);  // fails harmlessly once registered
  // A top-level window that never shows: the menu needs one that can be in
  // the foreground, which a message-only window cannot.
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kTrayClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window_) return;
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  menu_ = CreatePopupMenu();
  for (size_t i = 0; i < items_.size(); ++i) {
    AppendMenuW(menu_, MF_STRING, i + 1, Wide(items_[i]).c_str());
  }
  added_ = Notify(NIM_ADD);
}

Win32TrayIcon::~Win32TrayIcon() {
  if (added_) Notify(NIM_DELETE);
  if (window_) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (menu_) DestroyMenu(menu_);
  if (plain_) DestroyIcon(plain_);
  if (busy_) DestroyIcon(busy_);
}

bool Win32TrayIcon::Notify(DWORD action) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window_;
  data.uID = kIconId;
  if (action != NIM_DELETE) {
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayMessage;
    data.hIcon = is_busy_ && busy_ ? busy_ : plain_;
    if (!data.hIcon) data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    const std::wstring tip = menu_open_ ? std::wstring() : tip_.substr(0, std::size(data.szTip) - 1);
    tip.copy(data.szTip, tip.size());
    data.szTip[tip.size()] = L'\0';
  }
  return Shell_NotifyIconW(action, &data) != FALSE;
}

void Win32TrayIcon::SetTip(const std::string& text) {
  tip_ = FitTip(text, std::size(NOTIFYICONDATAW{}.szTip));
  if (added_) Notify(NIM_MODIFY);
}

void Win32TrayIcon::SetBusy(bool busy) {
  is_busy_ = busy;
  if (added_) Notify(NIM_MODIFY);
}

void Win32TrayIcon::ShowMenu() {
  if (menu_open_ || (menu_allowed_ && !menu_allowed_())) return;
  POINT at{};
  GetCursorPos(&at);
  // The pointer rests on the icon while the menu is open: without a tip
  // meanwhile, none comes up over the menu's first items.
  menu_open_ = true;
  if (added_) Notify(NIM_MODIFY);
  // Without this the menu would not close when the user clicks elsewhere.
  SetForegroundWindow(window_);
  const int chosen = static_cast<int>(TrackPopupMenu(
      menu_, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr));
  // And this lets the next menu open on the first click.
  PostMessageW(window_, WM_NULL, 0, 0);
  menu_open_ = false;
  if (added_) Notify(NIM_MODIFY);
  if (chosen < 1 || chosen > static_cast<int>(items_.size())) return;
  // The handler may let this icon go: call a copy with a copy of the text.
  const TrayHandler handler = handler_;
  const std::string item = items_[static_cast<size_t>(chosen - 1)];
  handler(item);
}

LRESULT CALLBACK Win32TrayIcon::Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<Win32TrayIcon*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && message == kTrayMessage) {
    // The mouse message on the icon; either button, or the keyboard's
    // menu key, opens the menu.
    switch (LOWORD(lparam)) {
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_CONTEXTMENU:
        self->ShowMenu();
        break;
      default:
        break;
    }
    return 0;
  }
  if (self && message == TaskbarCreated()) {
    self->added_ = self->Notify(NIM_ADD);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace lansuo::ui
