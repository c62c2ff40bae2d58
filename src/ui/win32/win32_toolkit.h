/*
 * Declares the Win32 toolkit. It opens forms as Win32Window objects and keeps the modeless ones,
 * and it runs the message loop. It also accepts work posted from any thread: Post queues the work
 * under mutex_ and wakes the UI thread through a hidden message-only window, whose procedure then
 * runs RunPosted.
 */
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "ui/toolkit.h"

namespace lansuo::ui {

class Win32Window;

// The toolkit on Win32 common controls.
class Win32Toolkit : public Toolkit {
 public:
  Win32Toolkit();
  ~Win32Toolkit() override;
  Win32Toolkit(const Win32Toolkit&) = delete;
  Win32Toolkit& operator=(const Win32Toolkit&) = delete;

  Window* OpenWindow(const FormSpec& form, EventHandler handler, Window* owner,
                     bool modal) override;
  int ShowMessage(const std::string& text, int style, const std::string& title) override;
  void Post(std::function<void()> work) override;
  void OpenUrl(const std::string& url) override;
  std::string ChooseFile(Window* owner, const std::string& title, const std::string& filter,
                         const std::string& folder) override;
  std::string ChooseSaveFile(Window* owner, const std::string& title, const std::string& filter,
                             const std::string& suggested) override;
  std::string DesktopFolder() override;
  std::unique_ptr<TrayIcon> MakeTrayIcon(const TraySpec& tray, TrayHandler handler) override;
  void CloseMenus() override;
  void ProcessEvents() override;
  int Run() override;

 private:
  static LRESULT CALLBACK PostedProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  // Runs the work posted so far, in order.
  void RunPosted();

  HWND posted_window_ = nullptr;  // hidden: wakes the UI thread for posted work
  std::mutex mutex_;
  // Guarded by mutex_. Post fills it from any thread and RunPosted empties it on the UI thread,
  // oldest first.
  std::deque<std::function<void()>> posted_;
  // Holds modeless forms only, since a modal one is destroyed as OpenWindow returns. The
  // destructor clears these before it destroys the posted window.
  std::vector<std::unique_ptr<Win32Window>> windows_;
};

}  // namespace lansuo::ui
