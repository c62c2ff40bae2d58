// The Qt toolkit on real widgets (offscreen platform): the main window's
// declared geometry, texts and colours, and the events of its controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTreeWidget>

#include <cstdlib>
#include <vector>

#include "app/main_form.h"
#include "ui/qt/qt_toolkit.h"
#include "ui/qt/qt_window.h"

namespace lansuo::ui {
namespace {

class QtToolkitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "qt_toolkit_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
  }

  QtWindow* OpenMain() {
    Window* w = toolkit_.OpenWindow(
        app::MainForm(), [this](Window&, const Event& e) { events_.push_back(e); }, nullptr,
        false);
    return dynamic_cast<QtWindow*>(w);
  }

  QtToolkit toolkit_;
  std::vector<Event> events_;
};

TEST_F(QtToolkitTest, MainWindowAsDeclared) {
  QtWindow* w = OpenMain();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].type, EventType::kCreated);
  QWidget* root = w->Widget("");
  EXPECT_EQ(root->windowTitle().toStdString(), "岚梭 1.0");
  EXPECT_EQ(root->pos(), QPoint(50, 50));
  // Outer 438 x 357 with a 3-pixel frame and a 26-pixel title bar.
  EXPECT_EQ(root->size(), QSize(432, 328));
  EXPECT_EQ(w->Widget(app::kTab)->geometry(), QRect(0, 0, 432, 328));

  auto* status = qobject_cast<QLabel*>(w->Widget(app::kClickerStatus));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->text().toStdString(), app::kClickerIdle);
  EXPECT_TRUE(status->font().bold());
  EXPECT_EQ(status->font().pointSize(), 9);
  EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(0, 128, 0));
  EXPECT_EQ(w->Colour(app::kClickerStatus), kDarkGreen);
  // Page children are placed relative to the tab control.
  EXPECT_EQ(status->mapTo(w->Widget(app::kTab), QPoint(0, 0)), QPoint(84, 273));
  EXPECT_EQ(status->size(), QSize(236, 24));
  EXPECT_EQ(w->Text(app::kIntervalHint),
            "点击间隔：            0.1秒=每秒300下更改数值越大点击速度越慢");
  EXPECT_EQ(w->Text(app::kIntervalBox), "0.1");

  auto* list = qobject_cast<QTreeWidget*>(w->Widget(app::kRecordingsList));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->headerItem()->text(1).toStdString(), "脚本编号");
  EXPECT_EQ(list->columnWidth(0), 50);
  EXPECT_EQ(list->columnWidth(2), 240);
  EXPECT_EQ(list->mapTo(w->Widget(app::kTab), QPoint(0, 0)), QPoint(2, 25));

  // Only the current page shows.
  EXPECT_TRUE(status->isVisibleTo(root));
  EXPECT_FALSE(list->isVisibleTo(root));
  w->SetCurrentPage(app::kTab, app::kRecorderPage);
  EXPECT_EQ(w->CurrentPage(app::kTab), app::kRecorderPage);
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
  auto* list = qobject_cast<QTreeWidget*>(w->Widget(app::kRecordingsList));
  list->topLevelItem(0)->setCheckState(0, Qt::Checked);
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].type, EventType::kCheckChanged);
  EXPECT_EQ(events_[0].row, 0);
  EXPECT_EQ(events_[0].value, 1);

  // Typing into the interval box raises a text change.
  events_.clear();
  qobject_cast<QLineEdit*>(w->Widget(app::kIntervalBox))->setText("25");
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].type, EventType::kTextChanged);
  EXPECT_EQ(events_[0].text, "25");

  w->ListDeleteRow(app::kRecordingsList, 0);
  EXPECT_EQ(w->ListRowCount(app::kRecordingsList), 1);
  w->ListDeleteAll(app::kRecordingsList);
  EXPECT_EQ(w->ListRowCount(app::kRecordingsList), 0);

  w->SetVisible("", false);
  EXPECT_FALSE(w->Visible(""));
  w->Close();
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
