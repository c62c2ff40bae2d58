/*
 * Builds a FormSpec as Qt widgets and passes what the user does to the form's EventHandler through
 * Raise. The constructor makes the root widget, sizes it to the client area and calls Build, which
 * adds the controls in declaration order and then the popup menus. controls_, pages_, names_,
 * pictures_ and checkable_ are keyed by control name and hold what later calls look up.
 * eventFilter, installed on the root, the list viewports and the picture boxes, turns closes,
 * double-clicks and releases into events. The updating_ counter keeps the window's own list
 * changes from raising kCheckChanged.
 */
#include "ui/qt/qt_window.h"
#include "ui/report_unknown.h"
#include "ui/text_grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStylePainter>
#include <QTabBar>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "imagesearch/pixel_image.h"

namespace lansuo::ui {
namespace {


// Converts UTF-8 to QString and turns every CRLF into a lone LF, so each line break reaches Qt as
// one character: "a\r\nb" becomes "a\nb".
QString Q(const std::string& s) {
  QString text = QString::fromStdString(s);
  text.replace("\r\n", "\n");
  return text;
}

std::string S(const QString& s) { return s.toStdString(); }

// Qt shows the program's name in place of an empty window title; a lone
// blank shows as the empty title the form declares.
const QString kEmptyTitle = QStringLiteral(" ");

// Only an empty title is replaced; Text reads the blank back as the empty title.
QString WindowTitle(const std::string& title) { return title.empty() ? kEmptyTitle : Q(title); }

// Reorders the 0x00BBGGRR value into Qt's red, green, blue: kBlue, 16711680 or 0xFF0000, gives red
// 0, green 0, blue 255.
QColor ToQColor(uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

// A label whose text lies on its TextGrid. A plain one-line label is an
// ordinary label.
class GridLabel : public QLabel {
 public:
  // The grid is held by value, so the label keeps its own copy.
  GridLabel(const QString& text, QWidget* parent, const TextGrid& grid)
      : QLabel(text, parent), grid_(grid) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    const std::u32string content = text().toStdU32String();
    // When PaintsOnGrid declines, the label paints as an ordinary QLabel.
    if (!PaintsOnGrid(grid_, content)) {
      QLabel::paintEvent(event);
      return;
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetricsF metrics(font());
    // drawText takes a baseline point, so each character is drawn at its cell's top plus this
    // offset.
    const double baseline = GridBaseline(grid_, metrics.ascent(), metrics.descent());
    for (const GridCharacter& at : LayOutGridText(grid_, content, width(), height())) {
      painter.drawText(QPointF(at.x, at.top + baseline), QString::fromUcs4(&at.c, 1));
    }
  }

 private:
  TextGrid grid_;
};

// A drop-down whose chosen text is never cut: one wider than the field (a
// recording's 13-digit name in the editor's narrow chooser) is narrowed to
// fit it. The forms' drop-downs were sized for narrower digits than Qt's
// fonts have.
class FittingCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  // Draws the frame and arrow with the text cleared, then draws the text itself, so a long text
  // can be squeezed instead of cut.
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QString text = option.currentText;
    // With the text cleared the style draws no label text of its own under the copy drawn below.
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    // Where the style draws the text: the field less a pixel either side.
    const QRect field =
        style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
            .adjusted(1, 0, -1, 0);
    // Nothing to draw, or no room to draw it in.
    if (text.isEmpty() || field.width() <= 0) return;
    // The clip keeps the text, squeezed or not, off the frame and the arrow.
    painter.setClipRect(field);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   QPalette::ButtonText));
    const double needed = QFontMetricsF(font()).horizontalAdvance(text);
    if (needed <= field.width()) {
      painter.drawText(field, Qt::AlignLeft | Qt::AlignVCenter, text);
      return;
    }
    // A horizontal scale only: a text needing 120 pixels in a 96-pixel field is drawn at 0.8 of
    // its width and its full height.
    const double squeeze = field.width() / needed;
    // Translating to the field's left edge first makes the scale shrink towards that edge, so the
    // text still starts where the field does.
    painter.translate(field.left(), 0);
    painter.scale(squeeze, 1.0);
    // The rectangle has the unscaled width `needed`, which the scale maps onto the field's width.
    painter.drawText(QRectF(0, field.top(), needed, field.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text);
  }
};

}  // namespace

QtWindow::QtWindow(const FormSpec& form, EventHandler handler, QWidget* owner, bool modal)
    : form_name_(form.name), handler_(std::move(handler)), modal_(modal) {
  if (modal) {
    // Not a QDialog: a QDialog's loop ends as soon as it is hidden, and a
    // modal form may hide itself for a moment (the editor's picture test).
    // Nor do Enter and Escape press its buttons or close it.
    root_ = new QWidget(owner, Qt::Dialog);
    // Application-modal: the program's other windows take no input while Show runs this form's
    // loop.
    root_->setWindowModality(Qt::ApplicationModal);
  } else {
    root_ = new QWidget(owner, Qt::Window);
  }
  // Closing only hides the widget; root_ is deleted by the destructor, so the controls stay
  // readable after a close.
  root_->setAttribute(Qt::WA_DeleteOnClose, false);
  root_->setWindowTitle(WindowTitle(form.title));
  // Qt sizes the client area; the declared size is the outer one.
  root_->setFixedSize(ClientWidth(form), ClientHeight(form));
  // A form with x or y below 0 is left for Qt to place, unless it is modal and has an owner.
  if (form.x >= 0 && form.y >= 0) {
    root_->move(form.x, form.y);
  } else if (modal && owner) {
    // Over the middle of its owner, as a dialog opens, but on the screen.
    QPoint at = owner->window()->geometry().center() - root_->rect().center();
    if (QScreen* screen = owner->screen()) {
      const QRect area = screen->availableGeometry();
      // Clamps into the screen's available area: a 300-wide dialog whose centred x would be 1700,
      // on an area whose right edge is 1919, moves to 1620.
      at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - root_->width())));
      at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - root_->height())));
    }
    root_->move(at);
  }
  // The filter on root_ is what turns a close into kClosed, whether it comes from the window's own
  // close button or from Close.
  root_->installEventFilter(this);
  Build(form);
}

QtWindow::~QtWindow() {
  // Deleting root_ deletes every control and menu, all of them its descendants.
  if (root_) delete root_.data();
}

void QtWindow::Build(const FormSpec& form) {
  // Controls are added in declaration order, so a tab or group must be declared before the
  // controls placed on it; otherwise ParentOf falls back to the client area.
  for (const ControlSpec& decl : form.controls) AddControl(decl);
  for (const MenuSpec& decl : form.menus) {
    auto* menu = new QMenu(root_);
    for (size_t i = 0; i < decl.items.size(); ++i) {
      QAction* action = menu->addAction(Q(decl.items[i]));
      int index = static_cast<int>(i);
      std::string name = decl.name;
      std::string text = decl.items[i];
      // The menu's name and the item's index and text are copied into the lambda, so the event
      // does not depend on `decl` after Build.
      connect(action, &QAction::triggered, this, [this, name, index, text] {
        Raise({EventType::kMenuItem, name, -1, index, 0, text});
      });
    }
    // A second menu of the same name replaces the first in menus_, though both stay children of
    // root_.
    menus_[decl.name] = menu;
  }
}

// pages_ is looked up first, so a tab's name with a page gives that page's widget. A page out of
// range falls back to the client area, and so does an unknown parent, which is also reported.
QWidget* QtWindow::ParentOf(const ControlSpec& decl) {
  if (decl.parent.empty()) return root_;
  auto pages = pages_.find(decl.parent);
  if (pages != pages_.end()) {
    if (decl.page >= 0 && decl.page < static_cast<int>(pages->second.size())) {
      return pages->second[static_cast<size_t>(decl.page)];
    }
    return root_;
  }
  auto it = controls_.find(decl.parent);
  if (it == controls_.end()) {
    ReportUnknown("parent control", decl.parent);
    return root_;
  }
  return it->second;
}

void QtWindow::AddControl(const ControlSpec& decl) {
  // BuilderFor picks the member function for the kind, which is called on this window with the
  // parent already resolved.
  QWidget* widget = (this->*BuilderFor(decl.kind))(decl, ParentOf(decl));
  int y = decl.y;
  // Children of a tab page are declared relative to the whole tab control, bar included, while the
  // page widget starts below the bar: a child at y 30 sits at 8 within its page.
  if (pages_.count(decl.parent)) y -= kTabBarHeight;
  widget->setGeometry(decl.x, y, decl.width, decl.height);
  widget->setObjectName(QString::fromStdString(decl.name));
  // A repeated name replaces the earlier entry in controls_; the earlier widget stays on the form.
  controls_[decl.name] = widget;
  // A transparent label gets its colour even when it is 0, black; other controls keep Qt's colour
  // unless one is given.
  if (decl.colour != 0 || decl.kind == ControlKind::kTransparentLabel) {
    SetColour(decl.name, decl.colour);
  }
  if (!decl.visible) widget->setVisible(false);
}

QtWindow::Builder QtWindow::BuilderFor(ControlKind kind) {
  switch (kind) {
    case ControlKind::kTab: return &QtWindow::BuildTab;
    case ControlKind::kLabel:
    case ControlKind::kTransparentLabel: return &QtWindow::BuildLabel;
    case ControlKind::kEdit: return &QtWindow::BuildEdit;
    case ControlKind::kButton: return &QtWindow::BuildButton;
    case ControlKind::kList:
    case ControlKind::kCheckList: return &QtWindow::BuildList;
    case ControlKind::kPicture: return &QtWindow::BuildPicture;
    case ControlKind::kCombo: return &QtWindow::BuildCombo;
    case ControlKind::kGroup: return &QtWindow::BuildGroup;
    case ControlKind::kCheckBox: return &QtWindow::BuildCheckBox;
  }
  return &QtWindow::BuildLabel;  // not reached: every kind is listed
}

// A tab control: a bar over a framed area holding one page per title; the
// bar shows the chosen page only.
QWidget* QtWindow::BuildTab(const ControlSpec& decl, QWidget* parent) {
  auto* tab = new QWidget(parent);
  auto* frame = new QFrame(tab);
  frame->setFrameShape(QFrame::StyledPanel);
  // The frame starts one pixel up, under the bar's bottom edge, so bar and frame meet without a
  // gap, and it is one pixel taller to make up for it.
  frame->setGeometry(0, kTabBarHeight - 1, decl.width, decl.height - kTabBarHeight + 1);
  auto* bar = new QTabBar(tab);
  bar->setExpanding(false);
  bar->setDrawBase(false);
  for (const std::string& title : decl.items) bar->addTab(Q(title));
  bar->setGeometry(0, 0, decl.width, kTabBarHeight);
  // The entry is made before any page, so a tab without titles still counts as a tab for ParentOf
  // and AddControl.
  std::vector<QWidget*>& pages = pages_[decl.name];
  for (size_t i = 0; i < decl.items.size(); ++i) {
    auto* page = new QWidget(tab);
    page->setGeometry(0, kTabBarHeight, decl.width, decl.height - kTabBarHeight);
    // Only the first page is shown at the start, matching the first tab, which the bar chooses as
    // tabs are added.
    page->setVisible(i == 0);
    pages.push_back(page);
  }
  // Shows the chosen page and hides every other before the form hears of the change, so the
  // handler sees the new page already shown.
  connect(bar, &QTabBar::currentChanged, this, [this, name = decl.name](int index) {
    auto& list = pages_[name];
    for (size_t i = 0; i < list.size(); ++i) list[i]->setVisible(static_cast<int>(i) == index);
    Raise({EventType::kPageChanged, name, -1, index});
  });
  return tab;
}

QWidget* QtWindow::BuildLabel(const ControlSpec& decl, QWidget* parent) {
  const bool transparent = decl.kind == ControlKind::kTransparentLabel;
  auto* label = new GridLabel(Q(decl.text), parent, GridOf(decl.kind));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont font = label->font();
  if (transparent) {
    font.setPointSize(9);
    font.setBold(true);
    label->setAutoFillBackground(false);
    label->setAttribute(Qt::WA_TranslucentBackground);
  } else {
    // A transparent label's size is in points and follows the screen's resolution; a plain label's
    // is kPlainGrid.line pixels whatever the resolution.
    font.setPixelSize(kPlainGrid.line);
  }
  label->setFont(font);
  return label;
}

QWidget* QtWindow::BuildEdit(const ControlSpec& decl, QWidget* parent) {
  auto* edit = new QLineEdit(Q(decl.text), parent);
  if (decl.digits_only) {
    // The validator accepts any mix of digits and "-", such as "--1-", and checks typing only:
    // text set through SetText is not checked.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9-]*"), edit));
  }
  // textChanged fires for SetText as well as for typing, so the handler also hears of the
  // program's own changes.
  connect(edit, &QLineEdit::textChanged, this, [this, name = decl.name](const QString& text) {
    Raise({EventType::kTextChanged, name, -1, -1, 0, S(text)});
  });
  return edit;
}

QWidget* QtWindow::BuildButton(const ControlSpec& decl, QWidget* parent) {
  auto* button = new QPushButton(Q(decl.text), parent);
  connect(button, &QPushButton::clicked, this,
          [this, name = decl.name] { Raise({EventType::kClicked, name}); });
  return button;
}

// A report-style list: whole rows selected one at a time, no tree
// decoration, the declared column widths; a check list ticks column 0.
QWidget* QtWindow::BuildList(const ControlSpec& decl, QWidget* parent) {
  const std::string& name = decl.name;
  auto* list = new QTreeWidget(parent);
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setAllColumnsShowFocus(true);
  list->setColumnCount(static_cast<int>(decl.items.size()));
  QStringList headers;
  for (const std::string& h : decl.items) headers << Q(h);
  list->setHeaderLabels(headers);
  // Columns keep their declared widths; the last one is not stretched to fill the list.
  list->header()->setStretchLastSection(false);
  for (size_t i = 0; i < decl.widths.size(); ++i) {
    list->setColumnWidth(static_cast<int>(i), decl.widths[i]);
  }
  if (decl.kind == ControlKind::kCheckList) {
    // ListInsertRow, ListSetCheck and ListChecked consult checkable_ to treat the list as a check
    // list.
    checkable_.insert(name);
    connect(list, &QTreeWidget::itemChanged, this,
            [this, name, list](QTreeWidgetItem* item, int column) {
              // The window's own list methods run with updating_ above 0 and raise nothing, so
              // only a tick the user makes, in column 0, reaches the form.
              if (updating_ > 0 || column != 0) return;
              int row = list->indexOfTopLevelItem(item);
              // State 1 for ticked and 0 for anything else, a partial tick included.
              int state = item->checkState(0) == Qt::Checked ? 1 : 0;
              Raise({EventType::kCheckChanged, name, row, -1, state});
            });
  }
  // Double-clicks reach the form through eventFilter.
  list->viewport()->installEventFilter(this);
  // Keyed by the viewport, the object the filter sees, but mapped to the list's name so the event
  // names the list.
  names_[list->viewport()] = name;
  return list;
}

QWidget* QtWindow::BuildPicture(const ControlSpec& decl, QWidget* parent) {
  auto* picture = new QLabel(parent);
  picture->setAlignment(Qt::AlignCenter);
  // Releases and double-clicks reach the form through eventFilter.
  picture->installEventFilter(this);
  // Mapped to its name so eventFilter knows the picture box and the control the event is for.
  names_[picture] = decl.name;
  return picture;
}

QWidget* QtWindow::BuildCombo(const ControlSpec& decl, QWidget* parent) {
  auto* combo = new FittingCombo(parent);
  for (const std::string& item : decl.items) combo->addItem(Q(item));
  // The first item is chosen at the start; a combo without items has no choice.
  if (!decl.items.empty()) combo->setCurrentIndex(0);
  // activated fires only for the user's choice, not for SetSelectedItem or ComboAddItem, so the
  // program's own changes raise nothing.
  connect(combo, &QComboBox::activated, this, [this, name = decl.name, combo](int index) {
    Raise({EventType::kItemSelected, name, -1, index, 0, S(combo->itemText(index))});
  });
  return combo;
}

QWidget* QtWindow::BuildGroup(const ControlSpec& decl, QWidget* parent) {
  return new QGroupBox(Q(decl.text), parent);
}

QWidget* QtWindow::BuildCheckBox(const ControlSpec& decl, QWidget* parent) {
  return new QCheckBox(Q(decl.text), parent);
}

void QtWindow::Show() {
  if (modal_) {
    if (closed_) return;  // closed while it was being created
    // A local loop: Show returns only when eventFilter sees the close and quits loop_, so a modal
    // OpenWindow blocks until the form has closed.
    QEventLoop loop;
    loop_ = &loop;
    root_->show();
    loop.exec();
    // Cleared at once, since the loop lives only in this stack frame.
    loop_ = nullptr;
  } else {
    root_->show();
  }
}

void QtWindow::Raise(const Event& event) {
  // Events are dropped when the form has no handler.
  if (handler_) handler_(*this, event);
}

bool QtWindow::eventFilter(QObject* watched, QEvent* event) {
  // closed_ is set before kClosed is raised, so a Show still to come returns at once; returning
  // false lets the close itself go ahead.
  if (watched == root_ && event->type() == QEvent::Close) {
    closed_ = true;
    Raise({EventType::kClosed, ""});
    // Ends a modal Show's loop when one is running.
    if (loop_) loop_->quit();
    // A window without an owner is a main window: closing it ends the loop.
    if (!modal_ && !root_->parentWidget()) QCoreApplication::quit();
    return false;
  }
  // Only list viewports and picture boxes are in names_; anything else watched passes through
  // untouched.
  auto it = names_.find(watched);
  if (it == names_.end()) return false;
  if (event->type() == QEvent::MouseButtonDblClick) {
    // The copy sent on below comes back through this filter, and letting it pass is what lets the
    // control handle it.
    if (watched == forwarding_) return false;
    // The control takes the double-click in first, so its selection is
    // final before the form hears of it. Were the form's menu opened first,
    // the list would take the double-click in after the menu had changed
    // its rows, and select the row that had moved under the pointer.
    const std::string name = it->second;
    forwarding_ = watched;
    QCoreApplication::sendEvent(watched, event);
    forwarding_ = nullptr;
    Raise({EventType::kDoubleClicked, name});
    // true: the double-click has already been delivered once and is not delivered again.
    return true;
  }
  // A left release on an enabled picture box raises kPictureReleased and still goes on to the
  // label; the QLabel test leaves list viewports out.
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      qobject_cast<QLabel*>(watched) && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->isEnabled()) {
    Raise({EventType::kPictureReleased, it->second});
  }
  return false;
}

QWidget* QtWindow::Widget(const std::string& control) const {
  // The empty name is the window itself, as used for the title and for showing or hiding the form.
  if (control.empty()) return root_;
  auto it = controls_.find(control);
  if (it == controls_.end()) {
    ReportUnknown("control", control);
    // An unknown name is reported and gives nullptr; each caller here checks, so it makes a call
    // do nothing or answer empty.
    return nullptr;
  }
  return it->second;
}

void QtWindow::ReportUnknown(const char* what, const std::string& name) const {
  ui::ReportUnknown(form_name_, what, name);
}

QTreeWidget* QtWindow::List(const std::string& name) const {
  return qobject_cast<QTreeWidget*>(Widget(name));
}

QComboBox* QtWindow::Combo(const std::string& name) const {
  return qobject_cast<QComboBox*>(Widget(name));
}

std::string QtWindow::Text(const std::string& control) {
  QWidget* w = Widget(control);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return S(edit->text());
  // Labels and picture boxes are both QLabels; a check box is a QAbstractButton and gives its
  // caption.
  if (auto* label = qobject_cast<QLabel*>(w)) return S(label->text());
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return S(button->text());
  if (auto* group = qobject_cast<QGroupBox*>(w)) return S(group->title());
  if (auto* combo = qobject_cast<QComboBox*>(w)) return S(combo->currentText());
  if (w == root_) {
    // The lone blank that stands for an empty title reads back as empty.
    return root_->windowTitle() == kEmptyTitle ? std::string() : S(root_->windowTitle());
  }
  return {};
}

// Controls of other kinds, combos among them, are left as they are.
void QtWindow::SetText(const std::string& control, const std::string& text) {
  QWidget* w = Widget(control);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(Q(text));
  else if (auto* label = qobject_cast<QLabel*>(w)) label->setText(Q(text));
  else if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(Q(text));
  else if (auto* group = qobject_cast<QGroupBox*>(w)) group->setTitle(Q(text));
  else if (w == root_) root_->setWindowTitle(WindowTitle(text));
}

void QtWindow::SetVisible(const std::string& control, bool visible) {
  QWidget* w = Widget(control);
  if (!w) return;
  w->setVisible(visible);
  // Showing the window itself also brings it to the front and gives it focus.
  if (control.empty() && visible) {
    w->raise();
    w->activateWindow();
  }
}

void QtWindow::SetEnabled(const std::string& control, bool enabled) {
  if (QWidget* w = Widget(control)) w->setEnabled(enabled);
}

void QtWindow::SetColour(const std::string& control, uint32_t colour) {
  QWidget* w = Widget(control);
  if (!w) return;
  QPalette palette = w->palette();
  // Sets only the WindowText role, which labels draw their text with; 0 is black.
  palette.setColor(QPalette::WindowText, ToQColor(colour));
  w->setPalette(palette);
}

int QtWindow::CurrentPage(const std::string& tab) {
  QWidget* w = Widget(tab);
  // The bar is looked up among the tab control's children; a control without one gives -1.
  auto* bar = w ? w->findChild<QTabBar*>() : nullptr;
  return bar ? bar->currentIndex() : -1;
}

void QtWindow::SetChecked(const std::string& check_box, bool checked) {
  if (auto* box = qobject_cast<QCheckBox*>(Widget(check_box))) box->setChecked(checked);
}

bool QtWindow::Checked(const std::string& check_box) {
  auto* box = qobject_cast<QCheckBox*>(Widget(check_box));
  return box && box->isChecked();
}

// Gives the bytes last set, not the pixmap shown: a scaled or refused picture still reads back as
// it was given.
std::string QtWindow::Picture(const std::string& picture_box) {
  if (!Widget(picture_box)) return {};
  auto it = pictures_.find(picture_box);
  return it != pictures_.end() ? it->second : std::string();
}

void QtWindow::SetPicture(const std::string& picture_box, const std::string& bytes) {
  auto* label = qobject_cast<QLabel*>(Widget(picture_box));
  if (!label) return;
  // Stored before decoding, so Picture returns these bytes even when they show nothing.
  pictures_[picture_box] = bytes;
  // The program's own decoders, as on every system: a picture shows alike
  // everywhere, and one they refuse shows nowhere.
  PixelImage image;
  if (bytes.empty() || !image.LoadFromBytes(bytes)) {
    label->clear();
    return;
  }
  // Wraps the decoded pixels without copying them, as 24-bit BGR rows of Width * 3 bytes with no
  // padding (a 5-pixel-wide image has rows of 15 bytes); fromImage copies them into the pixmap
  // before `image` goes.
  QPixmap pixmap = QPixmap::fromImage(QImage(image.Pixels(), image.Width(), image.Height(),
                                             static_cast<qsizetype>(image.Width()) * 3,
                                             QImage::Format_BGR888));
  // A picture larger than the box is scaled down to fit; a smaller one is
  // shown as it is.
  if (pixmap.width() > label->width() || pixmap.height() > label->height()) {
    // KeepAspectRatio: a 400 by 200 picture in a 100 by 100 box becomes 100 by 50.
    pixmap = pixmap.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  label->setPixmap(pixmap);
}

void QtWindow::ListDeleteAll(const std::string& list) {
  if (auto* l = List(list)) {
    ++updating_;
    l->clear();
    --updating_;
  }
}

int QtWindow::ListInsertRow(const std::string& list, int index) {
  auto* l = List(list);
  if (!l) return -1;
  ++updating_;
  auto* item = new QTreeWidgetItem();
  // No ItemIsEditable flag, so cells change only through ListSetCell.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren);
  int count = l->topLevelItemCount();
  // An index below 0 or past the end appends: in a list of 3 rows, -1 and 7 both give row 3.
  int row = (index < 0 || index > count) ? count : index;
  // Inserted and ticked off under updating_, so setting the new row's check box raises no
  // kCheckChanged.
  l->insertTopLevelItem(row, item);
  // Check lists show an unticked box in column 0 of every row.
  if (checkable_.count(list)) {
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
  }
  --updating_;
  return row;
}

void QtWindow::ListSetCell(const std::string& list, int row, int column, const std::string& text) {
  auto* l = List(list);
  QTreeWidgetItem* item = l ? l->topLevelItem(row) : nullptr;
  // A row out of range gives no item from topLevelItem, and nothing is set.
  if (!item || column < 0) return;
  ++updating_;
  item->setText(column, Q(text));
  --updating_;
}

std::string QtWindow::ListGetCell(const std::string& list, int row, int column) {
  auto* l = List(list);
  QTreeWidgetItem* item = l ? l->topLevelItem(row) : nullptr;
  return item && column >= 0 ? S(item->text(column)) : std::string();
}

int QtWindow::ListRowCount(const std::string& list) {
  auto* l = List(list);
  return l ? l->topLevelItemCount() : 0;
}

void QtWindow::ListSetCheck(const std::string& list, int row, bool checked) {
  auto* l = List(list);
  QTreeWidgetItem* item = l ? l->topLevelItem(row) : nullptr;
  // Only check lists take a tick; for any other list the call does nothing.
  if (!item || !checkable_.count(list)) return;
  ++updating_;
  item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  --updating_;
}

bool QtWindow::ListChecked(const std::string& list, int row) {
  auto* l = List(list);
  QTreeWidgetItem* item = l ? l->topLevelItem(row) : nullptr;
  return item && checkable_.count(list) && item->checkState(0) == Qt::Checked;
}

void QtWindow::ListDeleteRow(const std::string& list, int row) {
  auto* l = List(list);
  if (!l || row < 0 || row >= l->topLevelItemCount()) return;
  ++updating_;
  // takeTopLevelItem removes the row and hands the item over, so it is deleted here.
  delete l->takeTopLevelItem(row);
  --updating_;
}

int QtWindow::SelectedRow(const std::string& list) {
  auto* l = List(list);
  if (!l) return -1;
  QList<QTreeWidgetItem*> selected = l->selectedItems();
  // SingleSelection allows at most one selected row; -1 when none is selected.
  return selected.isEmpty() ? -1 : l->indexOfTopLevelItem(selected.first());
}

void QtWindow::SetSelectedRow(const std::string& list, int row) {
  auto* l = List(list);
  if (!l) return;
  QTreeWidgetItem* item = l->topLevelItem(row);
  if (item) {
    // Under SingleSelection the current item is also the selected row; a row out of range clears
    // both the selection and the current item.
    l->setCurrentItem(item);
  } else {
    l->clearSelection();
    l->setCurrentItem(nullptr);
  }
}

int QtWindow::ComboAddItem(const std::string& combo, const std::string& text) {
  auto* c = Combo(combo);
  if (!c) return -1;
  c->addItem(Q(text));
  // The new item's index, which is always the last.
  return c->count() - 1;
}

std::string QtWindow::ComboGetItem(const std::string& combo, int index) {
  auto* c = Combo(combo);
  return c && index >= 0 && index < c->count() ? S(c->itemText(index)) : std::string();
}

int QtWindow::SelectedItem(const std::string& combo) {
  auto* c = Combo(combo);
  return c ? c->currentIndex() : -1;
}

void QtWindow::SetSelectedItem(const std::string& combo, int index) {
  if (auto* c = Combo(combo)) c->setCurrentIndex(index);
}

int QtWindow::ShowMessage(const std::string& text, int style, const std::string& title) {
  return RunMessageBox(root_, text, style, title);
}

int RunMessageBox(QWidget* owner, const std::string& text, int style, const std::string& title) {
  QMessageBox box(owner);
  box.setWindowTitle(Q(title.empty() ? std::string(kUntitledMessageTitle) : title));
  box.setText(Q(text));
  box.setIcon((style & kMessageErrorIcon) ? QMessageBox::Critical : QMessageBox::NoIcon);
  QPushButton* ok = box.addButton(Q(kOkText), QMessageBox::AcceptRole);
  QPushButton* cancel = nullptr;
  // The low four bits of `style` choose the buttons, and any choice other than OK and Cancel gives
  // OK alone.
  if ((style & 0xF) == kMessageOkCancel) {
    cancel = box.addButton(Q(kCancelText), QMessageBox::RejectRole);
    box.setEscapeButton(cancel);
  } else {
    // With OK alone, Escape counts as pressing OK.
    box.setEscapeButton(ok);
  }
  box.setDefaultButton(ok);
  box.exec();
  // With a Cancel button, any way out other than OK, Escape included, answers Cancel.
  return box.clickedButton() == ok ? kAnswerOk : kAnswerCancel;
}

void QtWindow::PopupMenu(const std::string& menu) {
  auto it = menus_.find(menu);
  if (it == menus_.end()) {
    ReportUnknown("menu", menu);
    return;
  }
  // exec blocks until the menu closes, so a chosen item raises kMenuItem before PopupMenu returns;
  // the menu opens 3 pixels right of and below the pointer.
  it->second->exec(QCursor::pos() + QPoint(3, 3));
}

void QtWindow::Close() {
  if (!root_) return;
  // close() sends the Close event that eventFilter turns into kClosed; the widget is hidden, not
  // deleted.
  root_->close();
}

}  // namespace lansuo::ui
