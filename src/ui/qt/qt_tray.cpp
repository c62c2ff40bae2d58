#include "ui/qt/qt_tray.h"

#include <QCursor>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace lansuo::ui {
namespace {

QIcon IconOf(const std::string& bytes) {
  QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
  return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

}  // namespace

std::unique_ptr<QtTrayIcon> QtTrayIcon::Make(const TraySpec& tray, TrayHandler handler) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return nullptr;
  return std::unique_ptr<QtTrayIcon>(new QtTrayIcon(tray, std::move(handler)));
}

QtTrayIcon::QtTrayIcon(const TraySpec& tray, TrayHandler handler)
    : handler_(std::move(handler)), plain_(IconOf(tray.picture)),
      busy_(IconOf(tray.busy_picture)), menu_(std::make_unique<QMenu>()),
      icon_(std::make_unique<QSystemTrayIcon>(plain_)) {
  for (const std::string& item : tray.items) {
    QAction* action = menu_->addAction(QString::fromStdString(item));
    // The handler runs once the menu has closed, from the event loop, so
    // it may open message boxes or let the icon go.
    QObject::connect(action, &QAction::triggered, icon_.get(), [this, item] {
      QMetaObject::invokeMethod(
          icon_.get(), [this, item] { handler_(item); }, Qt::QueuedConnection);
    });
  }
  // Either button opens the menu, here rather than by Qt's context menu, so
  // that menu_allowed is asked first.
  QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                   [this, allowed = tray.menu_allowed](QSystemTrayIcon::ActivationReason reason) {
                     if (reason != QSystemTrayIcon::Trigger &&
                         reason != QSystemTrayIcon::Context) {
                       return;
                     }
                     if (menu_->isVisible() || (allowed && !allowed())) return;
                     menu_->popup(QCursor::pos());
                   });
  icon_->show();
}

QtTrayIcon::~QtTrayIcon() {
  icon_->hide();
  icon_.reset();
}

void QtTrayIcon::SetTip(const std::string& text) {
  icon_->setToolTip(QString::fromStdString(text));
}

void QtTrayIcon::SetBusy(bool busy) { icon_->setIcon(busy ? busy_ : plain_); }

}  // namespace lansuo::ui
