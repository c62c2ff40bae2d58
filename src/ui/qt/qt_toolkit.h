/*
 * Declares the Qt implementation of Toolkit, which owns the QApplication and each non-modal window
 * it opens. The destructor clears windows_ before application_ goes, so no widget outlives the
 * QApplication; the forward declarations keep Qt's headers out of this one.
 */
#pragma once

#include <memory>
#include <vector>

#include "ui/toolkit.h"

class QApplication;

namespace lansuo::ui {

class QtWindow;

// The toolkit on Qt 6 Widgets.
class QtToolkit : public Toolkit {
 public:
  // Starts Qt's run time for the program (the QApplication) and owns it.
  QtToolkit(int& argc, char** argv);
  ~QtToolkit() override;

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
  std::unique_ptr<QApplication> application_;
  // Modal windows are never kept here: OpenWindow destroys each one once its Show has returned.
  std::vector<std::unique_ptr<QtWindow>> windows_;
};

}  // namespace lansuo::ui
