#include "ui/qt/qt_toolkit.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>
#include <QUrl>

#include "ui/qt/qt_tray.h"
#include "ui/qt/qt_window.h"

namespace lansuo::ui {
namespace {

// Qt's own texts (the buttons of its dialogs, the edit boxes' menu, the file
// dialog) in Chinese, like the rest of the program. Without the catalogue
// they stay in English. The translator goes with the application.
void LoadChineseTexts() {
  auto* translator = new QTranslator(qApp);
  if (translator->load(QStringLiteral("qtbase_zh_CN"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

// A pattern of "*.*" means every file, also one without an extension, as in
// the dialogs the forms' filters were written for; Qt would read it as
// names with a dot only. The filter's text stays as it was given.
void ShowEveryFileForStarDotStar(QFileDialog& dialog) {
  auto* model = dialog.findChild<QFileSystemModel*>();
  if (!model) return;
  auto widen = [model] {
    QStringList patterns = model->nameFilters();
    if (!patterns.contains(QStringLiteral("*.*"))) return;
    for (QString& pattern : patterns) {
      if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
    }
    model->setNameFilters(patterns);
  };
  widen();
  // The dialog sets the model's patterns again whenever a filter is chosen.
  QObject::connect(&dialog, &QFileDialog::filterSelected, model, widen);
}

}  // namespace

QtToolkit::QtToolkit(int& argc, char** argv)
    : application_(std::make_unique<QApplication>(argc, argv)) {
  // The program ends when its main window closes, not when the last visible
  // window does: the main window is hidden while the editor or a task runs.
  QApplication::setQuitOnLastWindowClosed(false);
  LoadChineseTexts();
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
  // Qt's own dialog, so the filter, the texts and what is listed are the
  // same on every desktop. Any typed name is taken, as the form asks; one
  // that cannot be read loads no picture.
  QFileDialog dialog(parent, QString::fromStdString(title), QString::fromStdString(folder));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QString::fromStdString(filter));
  ShowEveryFileForStarDotStar(dialog);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? std::string() : chosen.first().toStdString();
}

std::string QtToolkit::ChooseSaveFile(Window* owner, const std::string& title,
                                      const std::string& filter, const std::string& suggested) {
  QWidget* parent = nullptr;
  if (auto* qt_owner = dynamic_cast<QtWindow*>(owner)) parent = qt_owner->Root();
  return QFileDialog::getSaveFileName(parent, QString::fromStdString(title),
                                      QString::fromStdString(suggested),
                                      QString::fromStdString(filter))
      .toStdString();
}

std::string QtToolkit::DesktopFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
}

std::unique_ptr<TrayIcon> QtToolkit::MakeTrayIcon(const TraySpec& tray, TrayHandler handler) {
  return QtTrayIcon::Make(tray, std::move(handler));
}

// Handles what is pending, waits for the window system to carry out the
// requests made so far, then handles what that brought (the repaints of
// what a hidden window uncovered).
void QtToolkit::CloseMenus() {
  // Popups stack: each closes the one it is, and the next shows up.
  for (int left = 100; left > 0; --left) {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup) return;
    popup->close();
  }
}

void QtToolkit::ProcessEvents() { QGuiApplication::sync(); }

int QtToolkit::Run() { return QApplication::exec(); }

}  // namespace lansuo::ui
