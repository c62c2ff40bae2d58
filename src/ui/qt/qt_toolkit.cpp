#include "ui/qt/qt_toolkit.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QStandardPaths>
#include <QUrl>

#include "ui/qt/qt_window.h"

namespace lansuo::ui {

QtToolkit::QtToolkit() {
  // The program ends when its main window closes, not when the last visible
  // window does: the main window is hidden while the editor or a task runs.
  QApplication::setQuitOnLastWindowClosed(false);
}

QtToolkit::QtToolkit(int& argc, char** argv)
    : application_(std::make_unique<QApplication>(argc, argv)) {
  QApplication::setQuitOnLastWindowClosed(false);
}

QtToolkit::~QtToolkit() {
  windows_.clear();  // the widgets go before the application
}

Window* QtToolkit::OpenWindow(const FormSpec& form, EventHandler handler, Window* owner,
                              bool modal) {
  QWidget* owner_widget = nullptr;
  if (auto* qt_owner = dynamic_cast<QtWindow*>(owner)) owner_widget = qt_owner->Root();
  auto window = std::make_unique<QtWindow>(form, std::move(handler), owner_widget, modal);
  QtWindow* raw = window.get();
  raw->Raise({EventType::kCreated, ""});
  if (modal) {
    raw->Show();
    return nullptr;  // `window` goes with this scope: the form has closed
  }
  raw->Show();
  windows_.push_back(std::move(window));
  return raw;
}

int QtToolkit::ShowMessage(const std::string& text, int style, const std::string& title) {
  return RunMessageBox(nullptr, text, style, title);
}

void QtToolkit::Post(std::function<void()> work) {
  QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
}

void QtToolkit::OpenUrl(const std::string& url) {
  QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

std::string QtToolkit::ChooseFile(Window* owner, const std::string& title,
                                  const std::string& filter, const std::string& folder) {
  QWidget* parent = nullptr;
  if (auto* qt_owner = dynamic_cast<QtWindow*>(owner)) parent = qt_owner->Root();
  // "Name(*.*)" means every file: Qt's "*" pattern.
  QString qt_filter = QString::fromStdString(filter);
  qt_filter.replace("*.*", "*");
  return QFileDialog::getOpenFileName(parent, QString::fromStdString(title),
                                      QString::fromStdString(folder), qt_filter)
      .toStdString();
}

std::string QtToolkit::DesktopFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
}

// Handles what is pending, waits for the window system to carry out the
// requests made so far, then handles what that brought (the repaints of
// what a hidden window uncovered).
void QtToolkit::ProcessEvents() { QGuiApplication::sync(); }

int QtToolkit::Run() { return QApplication::exec(); }

}  // namespace lansuo::ui
