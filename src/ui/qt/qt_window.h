#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <map>
#include <set>
#include <string>

#include "ui/toolkit.h"

class QEventLoop;
class QMenu;
class QTreeWidget;
class QComboBox;

namespace lansuo::ui {

// A message box: the buttons and icon of `style`, OK and Cancel as 0 and 1.
int RunMessageBox(QWidget* owner, const std::string& text, int style, const std::string& title);

// One form built from its declaration with Qt widgets.
class QtWindow : public QObject, public Window {
 public:
  QtWindow(const FormSpec& form, EventHandler handler, QWidget* owner, bool modal);
  ~QtWindow() override;

  QWidget* Root() const { return root_; }
  // Shows the window; for a modal form runs its loop until it closes.
  void Show();
  // Raises an event through the form's handler.
  void Raise(const Event& event);

  std::string Text(const std::string& control) override;
  void SetText(const std::string& control, const std::string& text) override;
  void SetVisible(const std::string& control, bool visible) override;
  void SetEnabled(const std::string& control, bool enabled) override;
  void SetColour(const std::string& control, uint32_t colour) override;
  int CurrentPage(const std::string& tab) override;
  bool Checked(const std::string& check_box) override;
  void SetChecked(const std::string& check_box, bool checked) override;
  std::string Picture(const std::string& picture_box) override;
  void SetPicture(const std::string& picture_box, const std::string& bytes) override;

  void ListDeleteAll(const std::string& list) override;
  int ListInsertRow(const std::string& list, int index) override;
  void ListSetCell(const std::string& list, int row, int column, const std::string& text) override;
  std::string ListGetCell(const std::string& list, int row, int column) override;
  int ListRowCount(const std::string& list) override;
  void ListSetCheck(const std::string& list, int row, bool checked) override;
  bool ListChecked(const std::string& list, int row) override;
  void ListDeleteRow(const std::string& list, int row) override;
  int SelectedRow(const std::string& list) override;
  void SetSelectedRow(const std::string& list, int row) override;

  int ComboAddItem(const std::string& combo, const std::string& text) override;
  std::string ComboGetItem(const std::string& combo, int index) override;
  int SelectedItem(const std::string& combo) override;
  void SetSelectedItem(const std::string& combo, int index) override;

  int ShowMessage(const std::string& text, int style, const std::string& title) override;
  void PopupMenu(const std::string& menu) override;
  void Close() override;


 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The widget of a control; the root for "".
  QWidget* Widget(const std::string& control) const;
  void Build(const FormSpec& form);
  void AddControl(const ControlSpec& decl);
  // One builder per kind of control: makes the widget on `parent` and
  // connects its events; AddControl places it.
  using Builder = QWidget* (QtWindow::*)(const ControlSpec& decl, QWidget* parent);
  static Builder BuilderFor(ControlKind kind);
  QWidget* BuildTab(const ControlSpec& decl, QWidget* parent);
  QWidget* BuildLabel(const ControlSpec& decl, QWidget* parent);
  QWidget* BuildEdit(const ControlSpec& decl, QWidget* parent);
  QWidget* BuildButton(const ControlSpec& decl, QWidget* parent);
  QWidget* BuildList(const ControlSpec& decl, QWidget* parent);
  QWidget* BuildPicture(const ControlSpec& decl, QWidget* parent);
  QWidget* BuildCombo(const ControlSpec& decl, QWidget* parent);
  QWidget* BuildGroup(const ControlSpec& decl, QWidget* parent);
  QWidget* BuildCheckBox(const ControlSpec& decl, QWidget* parent);
  QWidget* ParentOf(const ControlSpec& decl);
  QTreeWidget* List(const std::string& name) const;
  QComboBox* Combo(const std::string& name) const;
  // Says on standard error, once per form and name and only in debug
  // builds, that the logic named a control or menu the form lacks; the
  // operation does nothing either way.
  void ReportUnknown(const char* what, const std::string& name) const;

  std::string form_name_;
  EventHandler handler_;
  bool modal_ = false;
  QPointer<QWidget> root_;
  std::map<std::string, QWidget*> controls_;
  std::map<std::string, std::vector<QWidget*>> pages_;  // tab control -> page areas
  std::map<std::string, QMenu*> menus_;
  std::map<std::string, std::string> pictures_;
  std::set<std::string> checkable_;      // lists with a check box per row
  std::map<QObject*, std::string> names_;  // watched widget -> control name
  int updating_ = 0;  // > 0 while the program itself changes check marks
  QObject* forwarding_ = nullptr;  // the control a double-click is handed to first
  bool closed_ = false;
  QEventLoop* loop_ = nullptr;  // a modal form's loop while it runs
};

}  // namespace lansuo::ui
