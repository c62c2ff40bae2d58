#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/toolkit.h"

namespace lansuo::ui {

// The tray icon on Windows: Shell_NotifyIconW with a hidden window of its
// own for the icon's messages and its menu.
class Win32TrayIcon : public TrayIcon {
 public:
  // nullptr when the shell takes no icon (no notification area).
  static std::unique_ptr<Win32TrayIcon> Make(const TraySpec& tray, TrayHandler handler);
  ~Win32TrayIcon() override;
  Win32TrayIcon(const Win32TrayIcon&) = delete;
  Win32TrayIcon& operator=(const Win32TrayIcon&) = delete;

  void SetTip(const std::string& text) override;
  void SetBusy(bool busy) override;

  // The tip as the shell takes it: at most `room` - 1 UTF-16 units, never
  // half of a surrogate pair.
  static std::wstring FitTip(const std::string& text, size_t room);

 private:
  Win32TrayIcon(const TraySpec& tray, TrayHandler handler);
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  bool Notify(DWORD action);
  void ShowMenu();

  std::vector<std::string> items_;
  std::function<bool()> menu_allowed_;
  TrayHandler handler_;
  HWND window_ = nullptr;
  HMENU menu_ = nullptr;
  HICON plain_ = nullptr;
  HICON busy_ = nullptr;
  bool is_busy_ = false;
  bool added_ = false;
  bool menu_open_ = false;  // the tip is left out meanwhile: it would show over the menu
  std::wstring tip_;
};

}  // namespace lansuo::ui
