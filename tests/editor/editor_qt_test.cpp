// The macro editor on real Qt widgets (offscreen platform): the declared
// geometry, the panels switching, the input rule of the count boxes, the
// picture box, and a modal editor that survives hiding itself.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>


#include "base/files.h"
#include "base/folders.h"
#include "editor/command_list.h"
#include "editor/editor_form.h"
#include "editor/macro_editor.h"
#include "fakes/fake_picture_search.h"
#include "fakes/fake_screen.h"
#include "imagesearch/pixel_image.h"
#include "script/script_file.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "ui/qt/qt_toolkit.h"
#include "ui/qt/qt_window.h"

namespace lansuo::editor {
namespace {

class EditorQtTest : public ::testing::Test {
 protected:
  EditorQtTest() { CreateFolderPath(MacrosFolder(data_root_)); }

  // The editor's form on its own, with no logic behind it.
  ui::QtWindow* OpenForm() {
    ui::Window* window = toolkit_.OpenWindow(
        MacroEditorForm(), [](ui::Window&, const ui::Event&) {}, nullptr, false);
    return dynamic_cast<ui::QtWindow*>(window);
  }

  // Runs `act` on the editor window once its modal loop runs.
  static void InModalEditor(std::function<void(QWidget* root)> act) {
    QTimer::singleShot(0, [act = std::move(act)] {
      QWidget* root = ModalWindow();
      if (!root) {
        ADD_FAILURE() << "no modal editor";
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        return;
      }
      act(root);
    });
  }

  // The editor window while its modal loop runs.
  static QWidget* ModalWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->windowModality() == Qt::ApplicationModal &&
          !qobject_cast<QMenu*>(w)) {
        return w;
      }
    }
    return nullptr;
  }

  template <typename T>
  static T* Find(QWidget* root, const char* name) {
    return root->findChild<T*>(QString::fromUtf8(name));
  }

  static QPoint InWindow(QWidget* root, QWidget* w) { return w->mapTo(root, QPoint(0, 0)); }

  testing::TempDir dir_;
  std::string data_root_ = dir_ / "soft_data";
  ui::QtToolkit& toolkit_ = testing::OffscreenQtToolkit();
  testing::FakeScreen screen_;
  testing::FakePictureSearch search_;
};

TEST_F(EditorQtTest, FormAsDeclaredPanelsSwitchAndHidingKeepsItOpen) {
  MacroEditorWindow editor(toolkit_, screen_, search_, data_root_);
  bool saved_clicked = false;
  InModalEditor([&](QWidget* root) {
    // Outer 586 x 472 with a 3-pixel frame and a 26-pixel title bar.
    EXPECT_EQ(root->size(), QSize(580, 443));
    // No title: a lone blank, since Qt shows the program's name for "".
    EXPECT_TRUE(root->windowTitle().trimmed().isEmpty()) << root->windowTitle().toStdString();
    EXPECT_FALSE(root->windowTitle().isEmpty());

    auto* list = Find<QTreeWidget>(root, kCommandList);
    EXPECT_EQ(list->geometry(), QRect(0, 0, 410, 440));
    EXPECT_EQ(list->headerItem()->text(0).toStdString(), "行号");
    EXPECT_EQ(list->headerItem()->text(2).toStdString(), "参数");
    EXPECT_EQ(list->columnWidth(0), 50);
    EXPECT_EQ(list->columnWidth(1), 110);
    EXPECT_EQ(list->columnWidth(2), 230);

    auto* kind = Find<QComboBox>(root, kKindSelector);
    EXPECT_EQ(kind->geometry(), QRect(412, 0, 167, 20));
    EXPECT_EQ(kind->count(), 4);
    EXPECT_EQ(kind->currentText().toStdString(), "鼠标回放");

    auto* replay = Find<QGroupBox>(root, kReplayPanel);
    auto* find = Find<QGroupBox>(root, kFindPanel);
    auto* wait = Find<QGroupBox>(root, kWaitPanel);
    auto* loop = Find<QGroupBox>(root, kLoopPanel);
    EXPECT_EQ(replay->geometry(), QRect(412, 27, 165, 176));
    EXPECT_EQ(find->geometry(), QRect(412, 27, 165, 312));
    EXPECT_EQ(loop->geometry(), QRect(412, 27, 165, 112));
    EXPECT_EQ(replay->title().toStdString(), "鼠标回放-功能设置");
    // A panel's children are placed relative to it.
    EXPECT_EQ(InWindow(root, Find<QWidget>(root, kFindPicture)), QPoint(415, 43));
    EXPECT_EQ(Find<QWidget>(root, kFindPicture)->size(), QSize(120, 98));
    EXPECT_EQ(Find<QWidget>(root, kReplayRecording)->geometry(), QRect(51, 22, 109, 20));
    EXPECT_EQ(Find<QLineEdit>(root, kFindAccuracy)->text().toStdString(), "100");
    EXPECT_EQ(Find<QComboBox>(root, kFindAction)->itemText(2).toStdString(), "鼠标移动到");
    EXPECT_EQ(Find<QCheckBox>(root, kFindUntilFound)->text().toStdString(), "直至找到为止");
    auto* any_scale = Find<QCheckBox>(root, kFindAnyScaleBox);
    EXPECT_EQ(any_scale->text().toStdString(), "任意缩放");
    EXPECT_EQ(InWindow(root, any_scale), QPoint(412 + 4, 27 + 253));
    EXPECT_EQ(Find<QPushButton>(root, kSaveButton)->geometry(), QRect(494, 408, 80, 32));

    EXPECT_TRUE(replay->isVisibleTo(root));
    EXPECT_FALSE(find->isVisibleTo(root));
    emit kind->activated(2);  // "找图"
    EXPECT_TRUE(find->isVisibleTo(root));
    EXPECT_FALSE(replay->isVisibleTo(root));
    EXPECT_FALSE(wait->isVisibleTo(root));
    EXPECT_FALSE(loop->isVisibleTo(root));

    // The accuracy box takes any typed text; count and time boxes take
    // digits and "-" only.
    auto* accuracy = Find<QLineEdit>(root, kFindAccuracy);
    QTest::keyClicks(accuracy, "x");
    EXPECT_EQ(accuracy->text().toStdString(), "100x");
    emit kind->activated(1);  // "等待"
    EXPECT_TRUE(wait->isVisibleTo(root));
    EXPECT_FALSE(find->isVisibleTo(root));
    auto* wait_time = Find<QLineEdit>(root, kWaitTime);
    wait_time->clear();
    QTest::keyClicks(wait_time, "a1-b2");
    EXPECT_EQ(wait_time->text().toStdString(), "1-2");

    Find<QPushButton>(root, kWaitAppend)->click();
    EXPECT_EQ(list->topLevelItemCount(), 1);

    // The picture test hides the editor for a moment: its loop goes on.
    root->hide();
    QCoreApplication::processEvents();
    root->show();
    QTimer::singleShot(0, [&saved_clicked, window = QPointer<QWidget>(root)] {
      if (!window) return;
      saved_clicked = true;
      Find<QPushButton>(window, kSaveButton)->click();
    });
  });
  editor.Open(nullptr, "");
  EXPECT_TRUE(saved_clicked) << "the editor's loop ended when it was hidden";
  EXPECT_EQ(ReadScriptFile(MacroScriptPath(editor.folder())), "160,1-2,0");
}

// The row menu's "删除当前代码" on the Qt list: after the double-click and
// the deletion no row is selected, so the next "插入代码" goes to the top.
TEST_F(EditorQtTest, DeletingByTheRowMenuLeavesNoRowSelected) {
  MacroEditorWindow editor(toolkit_, screen_, search_, data_root_);
  std::vector<std::string> rows;
  int selected_after_delete = -2;
  InModalEditor([&](QWidget* root) {
    auto* list = Find<QTreeWidget>(root, kCommandList);
    auto* kind = Find<QComboBox>(root, kKindSelector);
    auto* loop_count = Find<QLineEdit>(root, kLoopCount);
    emit kind->activated(3);  // "循环"
    for (const char* count : {"1", "2", "3", "4"}) {
      loop_count->setText(count);
      Find<QPushButton>(root, kLoopAppend)->click();
    }
    // Select row 2 (the second) and double-click it, as the user does; the
    // menu opens and its one item is chosen.
    const QPoint at = list->visualItemRect(list->topLevelItem(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    bool menu_seen = false;
    QTimer::singleShot(0, [&menu_seen] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      menu_seen = true;
      QAction* item = menu->actions().value(0);
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    });
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    EXPECT_TRUE(menu_seen) << "no row menu";
    selected_after_delete = list->selectedItems().isEmpty()
                                ? -1
                                : list->indexOfTopLevelItem(list->selectedItems().first());

    loop_count->setText("9");
    Find<QPushButton>(root, kLoopInsert)->click();
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
      rows.push_back(list->topLevelItem(row)->text(0).toStdString() + " " +
                     list->topLevelItem(row)->text(2).toStdString());
    }
    root->close();
  });
  editor.Open(nullptr, "");
  EXPECT_EQ(selected_after_delete, -1);
  EXPECT_EQ(rows, (std::vector<std::string>{"1 9", "2 1", "3 3", "4 4"}));
}

// The recording chooser shows a recording's whole name, 13 characters.
TEST_F(EditorQtTest, RecordingChooserShowsAWholeName) {
  ui::QtWindow* qt = OpenForm();
  ASSERT_NE(qt, nullptr);
  auto* chooser = Find<QComboBox>(qt->Root(), kReplayRecording);
  ASSERT_NE(chooser, nullptr);
  // Names of the widest digit that differ only in their first or their
  // last character look different.
  const QFontMetrics metrics(chooser->font());
  QChar widest = '0';
  for (QChar c : QStringLiteral("0123456789ABCDEF")) {
    if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest)) widest = c;
  }
  auto shown = [chooser](const QString& name) {
    chooser->clear();
    chooser->addItem(name);
    chooser->setCurrentIndex(0);
    return chooser->grab().toImage();
  };
  const QString middle(11, widest);
  const QImage plain = shown(QStringLiteral("8") + middle + QStringLiteral("8"));
  EXPECT_NE(plain, shown(QStringLiteral("8") + middle + QStringLiteral("B")))
      << "the last of 13 characters is cut off";
  EXPECT_NE(plain, shown(QStringLiteral("B") + middle + QStringLiteral("8")))
      << "the first of 13 characters is cut off";
  qt->Close();
}

std::string PngOfSize(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

TEST_F(EditorQtTest, SetCheckedTicksTheBoxWithoutAnEvent) {
  int events = 0;
  auto* qt = dynamic_cast<ui::QtWindow*>(toolkit_.OpenWindow(
      MacroEditorForm(), [&](ui::Window&, const ui::Event&) { ++events; }, nullptr, false));
  ASSERT_NE(qt, nullptr);
  events = 0;
  qt->SetChecked(kFindAnyScaleBox, true);
  EXPECT_TRUE(Find<QCheckBox>(qt->Root(), kFindAnyScaleBox)->isChecked());
  EXPECT_TRUE(qt->Checked(kFindAnyScaleBox));
  EXPECT_FALSE(qt->Checked(kFindUntilFound));
  qt->SetChecked(kFindAnyScaleBox, false);
  EXPECT_FALSE(qt->Checked(kFindAnyScaleBox));
  qt->SetChecked(kFindAccuracy, true);  // no check box: nothing
  EXPECT_EQ(events, 0);
}

TEST_F(EditorQtTest, PictureBoxKeepsTheBytesAndScalesOnlyWhatIsTooLarge) {
  ui::QtWindow* qt = OpenForm();
  ASSERT_NE(qt, nullptr);
  auto* label = Find<QLabel>(qt->Root(), kFindPicture);
  ASSERT_NE(label, nullptr);

  const std::string large = PngOfSize(300, 200);
  qt->SetPicture(kFindPicture, large);
  EXPECT_EQ(qt->Picture(kFindPicture), large);
  EXPECT_EQ(label->pixmap().size(), QSize(120, 80));

  const std::string small = PngOfSize(10, 7);
  qt->SetPicture(kFindPicture, small);
  EXPECT_EQ(label->pixmap().size(), QSize(10, 7));

  qt->SetPicture(kFindPicture, "");
  EXPECT_TRUE(label->pixmap().isNull());
  EXPECT_EQ(qt->Picture(kFindPicture), "");
  qt->Close();
}

std::string Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

// The picture box shows the pixels the program's own decoders make of the
// bytes, as the Windows one does: a PNG's see-through parts over black, a
// JPEG as its decoder rounds it. A format it does not read (PPM, which Qt
// reads) shows nothing, and the bytes are kept all the same.
TEST_F(EditorQtTest, PictureBoxShowsWhatTheProgramsDecodersRead) {
  ui::QtWindow* qt = OpenForm();
  ASSERT_NE(qt, nullptr);
  auto* label = Find<QLabel>(qt->Root(), kFindPicture);
  ASSERT_NE(label, nullptr);

  QImage see_through(12, 9, QImage::Format_ARGB32);
  QImage photo(12, 9, QImage::Format_RGB32);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 12; ++x) {
      see_through.setPixelColor(x, y, QColor(250, 20 * x, 25 * y, 12 * (x + y)));
      photo.setPixelColor(x, y, QColor(20 * x, 200 - 20 * y, (x * y) % 256));
    }
  }
  for (const auto& [what, bytes] : {std::pair{"PNG with alpha", Encoded(see_through, "PNG")},
                                    std::pair{"JPEG", Encoded(photo, "JPG")}}) {
    SCOPED_TRACE(what);
    PixelImage decoded;
    ASSERT_TRUE(decoded.LoadFromBytes(bytes));
    qt->SetPicture(kFindPicture, bytes);
    const QImage shown = label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), QSize(decoded.Width(), decoded.Height()));
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        const QColor c = shown.pixelColor(x, y);
        differing += c.red() != decoded.Red(x, y) || c.green() != decoded.Green(x, y) ||
                     c.blue() != decoded.Blue(x, y) || c.alpha() != 255;
      }
    }
    EXPECT_EQ(differing, 0) << "pixels unlike the program's decoder";
  }

  QImage plain(4, 3, QImage::Format_RGB32);
  plain.fill(Qt::blue);
  const std::string ppm = Encoded(plain, "PPM");
  ASSERT_FALSE(QImage::fromData(QByteArray::fromStdString(ppm)).isNull()) << "Qt reads PPM";
  ASSERT_FALSE(PixelImage().LoadFromBytes(ppm));
  qt->SetPicture(kFindPicture, ppm);
  EXPECT_TRUE(label->pixmap().isNull());
  EXPECT_EQ(qt->Picture(kFindPicture), ppm);
  qt->Close();
}

}  // namespace
}  // namespace lansuo::editor
