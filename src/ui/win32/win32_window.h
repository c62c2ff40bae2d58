#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ui/toolkit.h"

namespace lansuo::ui {

// UTF-8 of the logic to the UTF-16 of the window calls; bytes that are no
// UTF-8 become U+FFFD, as everywhere else in the program.
std::wstring Wide(const std::string& text);

// A window's text as it stands.
std::wstring WindowText(HWND hwnd);

// The UI font: a Chinese face of the system at the forms' 12-pixel size,
// plain or bold. Made once, kept for the run.
HFONT UiFont(bool bold);
// The plain face at 10 or 11 pixels: what a drop-down takes when an item
// does not fit its field in the 12-pixel one.
HFONT SmallerUiFont(int pixels);

// A message box owned by `owner` (none: over every window of the thread):
// the buttons and icon of `style`, OK and Cancel as kAnswerOk/kAnswerCancel.
int RunMessageBox(HWND owner, const std::string& text, int style, const std::string& title);

// Hands a message of the thread to its window; Tab moves between a form's
// controls. Enter and Escape press nothing.
void DispatchUiMessage(MSG& msg);

// One form built from its declaration with Win32 common controls.
class Win32Window : public Window {
 public:
  Win32Window(const FormSpec& form, EventHandler handler, HWND owner, bool modal);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  HWND Root() const { return root_; }
  // The control's own window; nullptr for a name the form lacks.
  HWND ControlWindow(const std::string& control) const;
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

  // What a control keeps beside its window; the subclassed controls read it.
  struct Control {
    std::string name;
    ControlKind kind = ControlKind::kLabel;
    HWND hwnd = nullptr;
    Win32Window* window = nullptr;
    uint32_t colour = 0;
    bool digits_only = false;
    std::vector<HWND> pages;  // a tab control's page areas
    std::string picture;      // the bytes as set
    // The decoded picture as 32-bit rows from the top, for drawing.
    std::vector<uint32_t> pixels;
    int picture_width = 0;
    int picture_height = 0;
  };

 private:
  static LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void OnCommand(HWND from, int code);
  void OnNotify(const NMHDR& header);

  void Build(const FormSpec& form);
  void AddControl(const ControlSpec& decl);
  // One builder per kind of control: makes the window on `parent` at the
  // declared place; AddControl records it.
  using Builder = HWND (Win32Window::*)(const ControlSpec& decl, HWND parent, RECT at);
  static Builder BuilderFor(ControlKind kind);
  HWND BuildTab(const ControlSpec& decl, HWND parent, RECT at);
  HWND BuildLabel(const ControlSpec& decl, HWND parent, RECT at);
  HWND BuildEdit(const ControlSpec& decl, HWND parent, RECT at);
  HWND BuildButton(const ControlSpec& decl, HWND parent, RECT at);
  HWND BuildList(const ControlSpec& decl, HWND parent, RECT at);
  HWND BuildPicture(const ControlSpec& decl, HWND parent, RECT at);
  HWND BuildCombo(const ControlSpec& decl, HWND parent, RECT at);
  HWND BuildGroup(const ControlSpec& decl, HWND parent, RECT at);
  HWND BuildCheckBox(const ControlSpec& decl, HWND parent, RECT at);
  // The window a control lies on and its place there.
  HWND ParentOf(const ControlSpec& decl, RECT& at);
  void ShowPage(Control& tab, int page);

  Control* Find(const std::string& name);
  Control* Find(const std::string& name, ControlKind kind, ControlKind other);
  Control* List(const std::string& name);
  Control* Combo(const std::string& name);
  // Says on standard error, once per form and name and only in debug
  // builds, that the logic named a control or menu the form lacks; the
  // operation does nothing either way.
  void ReportUnknown(const char* what, const std::string& name) const;

  std::string form_name_;
  EventHandler handler_;
  HWND owner_ = nullptr;
  bool modal_ = false;
  HWND root_ = nullptr;
  std::map<std::string, Control> controls_;
  std::map<HWND, Control*> by_window_;
  std::map<std::string, std::pair<HMENU, std::vector<std::string>>> menus_;
  bool building_ = true;  // no events until the form is whole
  int updating_ = 0;      // > 0 while the program itself changes check marks
  bool closed_ = false;
};

}  // namespace lansuo::ui
