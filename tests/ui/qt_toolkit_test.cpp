// The Qt toolkit on real widgets (offscreen platform): the main window's
// declared geometry, texts and colours, the events of its controls, Qt's own
// texts in Chinese and the open-file dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "base/files.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "ui/qt/qt_toolkit.h"
#include "ui/qt/qt_window.h"

namespace lansuo::ui {
namespace {

class QtToolkitTest : public ::testing::Test {
 protected:
  QtWindow* OpenMain() {
    Window* w = toolkit_.OpenWindow(
        app::MainForm(), [this](Window&, const Event& e) { events_.push_back(e); }, nullptr,
        false);
    return dynamic_cast<QtWindow*>(w);
  }

  // A control's widget, found by its name.
  static QWidget* Control(QtWindow* w, const char* name) {
    return w->Root()->findChild<QWidget*>(QString::fromUtf8(name));
  }

  QtToolkit& toolkit_ = testing::OffscreenQtToolkit();
  std::vector<Event> events_;
};

TEST_F(QtToolkitTest, MainWindowAsDeclared) {
  QtWindow* w = OpenMain();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].type, EventType::kCreated);
  QWidget* root = w->Root();
  EXPECT_EQ(root->windowTitle().toStdString(), "岚梭 1.0");
  EXPECT_EQ(root->pos(), QPoint(50, 50));
  // Outer 438 x 357 with a 3-pixel frame and a 26-pixel title bar.
  EXPECT_EQ(root->size(), QSize(432, 328));
  EXPECT_EQ(Control(w, app::kTab)->geometry(), QRect(0, 0, 432, 328));

  auto* status = qobject_cast<QLabel*>(Control(w, app::kClickerStatus));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->text().toStdString(), app::kClickerIdle);
  EXPECT_TRUE(status->font().bold());
  EXPECT_EQ(status->font().pointSize(), 9);
  EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(0, 128, 0));
  // Page children are placed relative to the tab control.
  EXPECT_EQ(status->mapTo(Control(w, app::kTab), QPoint(0, 0)), QPoint(84, 273));
  EXPECT_EQ(status->size(), QSize(236, 24));
  EXPECT_EQ(w->Text(app::kIntervalHint),
            "点击间隔：            0.1秒=每秒300下更改数值越大点击速度越慢");
  EXPECT_EQ(w->Text(app::kIntervalBox), "0.1");

  auto* list = qobject_cast<QTreeWidget*>(Control(w, app::kRecordingsList));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->headerItem()->text(1).toStdString(), "脚本编号");
  EXPECT_EQ(list->columnWidth(0), 50);
  EXPECT_EQ(list->columnWidth(2), 240);
  EXPECT_EQ(list->mapTo(Control(w, app::kTab), QPoint(0, 0)), QPoint(2, 25));

  // Only the current page shows.
  EXPECT_TRUE(status->isVisibleTo(root));
  EXPECT_FALSE(list->isVisibleTo(root));
  Control(w, app::kTab)->findChild<QTabBar*>()->setCurrentIndex(app::kRecorderPage);
  EXPECT_EQ(w->CurrentPage(app::kTab), app::kRecorderPage);
  ASSERT_FALSE(events_.empty());
  EXPECT_EQ(events_.back().type, EventType::kPageChanged);
  EXPECT_EQ(events_.back().control, app::kTab);
  EXPECT_EQ(events_.back().item, app::kRecorderPage);
  EXPECT_TRUE(list->isVisibleTo(root));
  EXPECT_FALSE(status->isVisibleTo(root));
  w->Close();
}

TEST_F(QtToolkitTest, ListsAndEditsRaiseUserEventsOnly) {
  QtWindow* w = OpenMain();
  events_.clear();
  int row = w->ListInsertRow(app::kRecordingsList, -1);
  w->ListSetCell(app::kRecordingsList, row, 1, "A.l");
  w->ListInsertRow(app::kRecordingsList, -1);
  w->ListSetCheck(app::kRecordingsList, 1, true);  // the program's own ticks raise nothing
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(w->ListChecked(app::kRecordingsList, 1));
  EXPECT_EQ(w->ListGetCell(app::kRecordingsList, 0, 1), "A.l");
  EXPECT_EQ(w->ListGetCell(app::kRecordingsList, 5, 1), "");
  EXPECT_EQ(w->SelectedRow(app::kRecordingsList), -1);
  w->SetSelectedRow(app::kRecordingsList, 0);
  EXPECT_EQ(w->SelectedRow(app::kRecordingsList), 0);

  // The user's click on a check box.
  auto* list = qobject_cast<QTreeWidget*>(Control(w, app::kRecordingsList));
  list->topLevelItem(0)->setCheckState(0, Qt::Checked);
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].type, EventType::kCheckChanged);
  EXPECT_EQ(events_[0].row, 0);
  EXPECT_EQ(events_[0].value, 1);

  // Typing into the interval box raises a text change.
  events_.clear();
  qobject_cast<QLineEdit*>(Control(w, app::kIntervalBox))->setText("25");
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].type, EventType::kTextChanged);
  EXPECT_EQ(events_[0].text, "25");

  w->ListDeleteRow(app::kRecordingsList, 0);
  EXPECT_EQ(w->ListRowCount(app::kRecordingsList), 1);
  w->ListDeleteAll(app::kRecordingsList);
  EXPECT_EQ(w->ListRowCount(app::kRecordingsList), 0);

  w->SetVisible("", false);
  EXPECT_TRUE(w->Root()->isHidden());
  w->Close();
}

// A name the form lacks changes nothing; a debug build says so once per
// form and name, a release build stays silent.
TEST_F(QtToolkitTest, UnknownNameSaidOnceInDebugBuilds) {
  QtWindow* w = OpenMain();
  ::testing::internal::CaptureStderr();
  w->SetText("no_such_box", "x");
  EXPECT_EQ(w->Text("no_such_box"), "");
  EXPECT_EQ(w->ListRowCount("no_such_box"), 0);
  w->PopupMenu("no_such_menu");
  w->PopupMenu("no_such_menu");
  const std::string said = ::testing::internal::GetCapturedStderr();
#ifdef NDEBUG
  EXPECT_EQ(said, "");
#else
  EXPECT_EQ(said,
            "lansuo: no control \"no_such_box\" on form \"MainWindow\"\n"
            "lansuo: no menu \"no_such_menu\" on form \"MainWindow\"\n");
#endif
  w->Close();
}

// The hint's text leaves a run of twelve blanks for the interval box: the
// line lies beside the box, the box hides none of its characters, and text
// shows right before and right after it.
TEST_F(QtToolkitTest, IntervalBoxSitsInTheGapOfItsHint) {
  QtWindow* w = OpenMain();
  QWidget* tab = Control(w, app::kTab);
  QWidget* hint = Control(w, app::kIntervalHint);
  QWidget* box = Control(w, app::kIntervalBox);
  EXPECT_EQ(QRect(hint->mapTo(tab, QPoint(0, 0)), hint->size()), QRect(8, 229, 416, 48));
  EXPECT_EQ(QRect(box->mapTo(tab, QPoint(0, 0)), box->size()), QRect(70, 244, 80, 20));

  // The hint alone, painted on white; its text is red.
  QImage image(hint->size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  hint->render(&image);
  auto ink = [&image](const QRect& area) {
    int count = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
      for (int x = r.left(); x <= r.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 150 && c.green() < 120 && c.blue() < 120) ++count;
      }
    }
    return count;
  };
  const QRect under_box(box->mapTo(tab, QPoint(0, 0)) - hint->mapTo(tab, QPoint(0, 0)),
                        box->size());
  const int width = image.width();
  ASSERT_GT(ink(image.rect()), 0) << "the hint shows no text";
  EXPECT_EQ(ink(under_box), 0) << "the box hides part of the hint";
  EXPECT_EQ(ink(QRect(0, 0, width, under_box.top())), 0) << "text above the box's line";
  EXPECT_EQ(ink(QRect(0, under_box.bottom() + 1, width, image.height())), 0)
      << "text below the box's line";
  EXPECT_GT(ink(QRect(under_box.left() - 12, under_box.top(), 12, under_box.height())), 0)
      << "no text right before the box";
  EXPECT_GT(ink(QRect(under_box.right() + 1, under_box.top(), 12, under_box.height())), 0)
      << "no text right after the box";
  w->Close();
}

// An empty title shows empty: Qt would show the program's name instead.
TEST_F(QtToolkitTest, EmptyTitleShowsEmpty) {
  FormSpec form{.name = "Untitled", .title = "", .width = 200, .height = 100};
  auto* w = dynamic_cast<QtWindow*>(
      toolkit_.OpenWindow(form, [](Window&, const Event&) {}, nullptr, false));
  ASSERT_NE(w, nullptr);
  const QString shown = w->Root()->windowTitle();
  EXPECT_FALSE(shown.isEmpty()) << "Qt puts the program's name in an empty title";
  EXPECT_TRUE(shown.trimmed().isEmpty()) << shown.toStdString();
  EXPECT_EQ(w->Text(""), "");
  w->SetText("", "标题");
  EXPECT_EQ(w->Text(""), "标题");
  w->SetText("", "");
  EXPECT_EQ(w->Text(""), "");
  EXPECT_TRUE(w->Root()->windowTitle().trimmed().isEmpty());
  w->Close();
}

// Message boxes: their buttons' texts, the title of an untitled one, the
// icon, and what Escape and Enter answer.
TEST_F(QtToolkitTest, MessageBoxesAsEveryToolkitShowsThem) {
  struct Case {
    int style;
    std::string title;
    Qt::Key key;
    std::string shown_title;
    QStringList buttons;
    QMessageBox::Icon icon;
    int answer;
  };
  const Case cases[] = {
      {kMessageOk, "", Qt::Key_Escape, kUntitledMessageTitle, {kOkText}, QMessageBox::NoIcon,
       kAnswerOk},
      {kMessageOkCancel | kMessageErrorIcon, kMessageTitle, Qt::Key_Escape, kMessageTitle,
       {kOkText, kCancelText}, QMessageBox::Critical, kAnswerCancel},
      {kMessageOkCancel, "删除", Qt::Key_Return, "删除", {kOkText, kCancelText},
       QMessageBox::NoIcon, kAnswerOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown_title + " " + std::to_string(c.style));
    QString title;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
      QMessageBox* box = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && qobject_cast<QMessageBox*>(w)) box = qobject_cast<QMessageBox*>(w);
      }
      if (!box) {
        ADD_FAILURE() << "no message box";
        return;
      }
      title = box->windowTitle();
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
      icon = box->icon();
      QTest::keyClick(box, c.key);
    });
    const int answer = toolkit_.ShowMessage("text", c.style, c.title);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(title.toStdString(), c.shown_title);
    QStringList expected = c.buttons;
    expected.sort();
    buttons.sort();
    EXPECT_EQ(buttons.join('|').toStdString(), expected.join('|').toStdString());
    EXPECT_EQ(icon, c.icon);
  }
}

// Qt's own texts are Chinese once the toolkit runs.
TEST_F(QtToolkitTest, QtsOwnTextsAreChinese) {
  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().toStdString(), "取消");
  EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text().toStdString(), "确定");

  QLineEdit edit;
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList texts;
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator()) texts << action->text();
  }
  ASSERT_FALSE(texts.isEmpty());
  EXPECT_TRUE(texts.join('|').contains(QStringLiteral("全选"))) << texts.join('|').toStdString();
  for (const QString& text : texts) {
    EXPECT_FALSE(text.contains(QStringLiteral("Select")) || text.contains(QStringLiteral("Copy")))
        << text.toStdString();
  }
}

// The open-file dialog: the filter as given, and "*.*" lists every file,
// also one without an extension; cancelling gives "".
TEST_F(QtToolkitTest, OpenFileDialogListsEveryFileUnderStarDotStar) {
  testing::TempDir dir;
  ASSERT_TRUE(WriteFileAtomic(dir / "picture.bmp", "x"));
  ASSERT_TRUE(WriteFileAtomic(dir / "noextension", "x"));
  const QString folder = QString::fromStdString(dir.path());

  QStringList filters;
  QStringList listed;
  QString cancel_text;
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      ADD_FAILURE() << "no file dialog";
      return;
    }
    seen = true;
    filters = dialog->nameFilters();
    auto* model = dialog->findChild<QFileSystemModel*>();
    if (model) {
      // The folder is read on a thread of the model's own.
      const QModelIndex parent = model->index(folder);
      // A shorter listing fails the checks below, which name what is missing.
      (void)QTest::qWaitFor([&] { return model->rowCount(parent) >= 2; }, 20000);
      for (int row = 0; row < model->rowCount(parent); ++row) {
        listed << model->index(row, 0, parent).data().toString();
      }
    }
    if (auto* box = dialog->findChild<QDialogButtonBox*>()) {
      if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel)) cancel_text = cancel->text();
    }
    dialog->reject();
  });
  const std::string chosen =
      toolkit_.ChooseFile(nullptr, "请选择需要加载的图片", "所有文件(*.*)", dir.path());
  ASSERT_TRUE(seen);
  EXPECT_EQ(chosen, "");
  EXPECT_EQ(filters.join('|').toStdString(), "所有文件(*.*)");
  listed.sort();
  EXPECT_EQ(listed.join('|').toStdString(), "noextension|picture.bmp");
  EXPECT_EQ(cancel_text.toStdString(), "取消");
}

TEST_F(QtToolkitTest, PostedWorkRunsOnTheUiThread) {
  bool ran = false;
  std::thread([&] { toolkit_.Post([&] { ran = true; }); }).join();
  EXPECT_FALSE(ran);
  QCoreApplication::processEvents();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace lansuo::ui
