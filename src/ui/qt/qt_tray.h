#pragma once

#include <memory>

#include <QIcon>

#include "ui/toolkit.h"

class QMenu;
class QSystemTrayIcon;

namespace lansuo::ui {

// The tray icon on Qt: QSystemTrayIcon, which docks into the desktop's
// notification area (an XEmbed tray on X11, or the desktop's D-Bus one).
class QtTrayIcon : public TrayIcon {
 public:
  // nullptr when the desktop has no notification area.
  static std::unique_ptr<QtTrayIcon> Make(const TraySpec& tray, TrayHandler handler);
  ~QtTrayIcon() override;

  void SetTip(const std::string& text) override;
  void SetBusy(bool busy) override;

 private:
  QtTrayIcon(const TraySpec& tray, TrayHandler handler);

  TrayHandler handler_;
  QIcon plain_;
  QIcon busy_;
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace lansuo::ui
