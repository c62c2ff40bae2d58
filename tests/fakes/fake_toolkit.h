#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/toolkit.h"

namespace lansuo::testing {

// A window whose controls are plain values in memory. Tests read and change
// them directly and raise events as a user would.
//
// It accepts only what its form declares: an operation or an event naming a
// control the form does not have, or a control of a kind the operation does
// not apply to, fails the test (and does nothing), so a misspelled name in
// the logic cannot pass here while it does nothing on a real toolkit. The
// empty name is the window itself (its title, visibility and state).
class FakeWindow : public ui::Window {
 public:
  struct MessageShown {
    std::string text;
    int style;
    std::string title;
  };

  FakeWindow(const ui::FormSpec& form, ui::EventHandler handler)
      : form_(form), handler_(std::move(handler)) {
    for (const ui::ControlSpec& c : form.controls) {
      CheckDeclaration(c);
      Control& control = controls_[c.name];
      control.decl = c;
      control.text = c.text;
      control.colour = c.colour;
      control.visible = c.visible;
      if (c.kind == ui::ControlKind::kCombo) {
        control.items = c.items;
        control.selected = c.items.empty() ? -1 : 0;
      }
      if (c.kind == ui::ControlKind::kTab) control.selected = 0;
    }
    controls_[""].visible = true;
    controls_[""].text = form.title;
  }

  const ui::FormSpec& form() const { return form_; }
  bool closed() const { return closed_; }

  // Raises an event as the user would cause it, on a control that can raise
  // it: a button's click, a list's double-click, an edit box's change, ...
  void Raise(const ui::Event& event) {
    if (!CanRaise(event)) return;
    handler_(*this, event);
  }
  void Click(const std::string& button) { Raise({ui::EventType::kClicked, button}); }
  void ChooseMenuItem(const std::string& menu, const std::string& item) {
    const ui::MenuSpec* declared = Menu(menu);
    if (!declared) {
      ADD_FAILURE() << "no menu \"" << menu << "\" on form \"" << form_.name << "\"";
      return;
    }
    for (size_t i = 0; i < declared->items.size(); ++i) {
      if (declared->items[i] == item) {
        Raise({ui::EventType::kMenuItem, menu, -1, static_cast<int>(i), 0, item});
        return;
      }
    }
    ADD_FAILURE() << "no item \"" << item << "\" in menu \"" << menu << "\" on form \""
                  << form_.name << "\"";
  }
  // The user clicks a row's check box: the mark flips, then the event.
  void UserToggleCheck(const std::string& list, int row) {
    bool now = !ListChecked(list, row);
    ListSetCheck(list, row, now);
    Raise({ui::EventType::kCheckChanged, list, row, -1, now ? 1 : 0});
  }
  void Type(const std::string& edit, const std::string& text) {
    if (Find(edit, "Type", {ui::ControlKind::kEdit})) SetText(edit, text);
  }

  // Answers for the coming message boxes (kAnswerOk when none is queued).
  std::deque<int> answers;
  std::vector<MessageShown> messages;
  std::vector<std::string> menus_opened;
  std::vector<std::string> log;  // visibility changes and other steps, in order

  // What the logic sets and never reads back, and what only the user
  // changes (the page, a check box), for the tests.
  bool Visible(const std::string& control) {
    Control* c = Find(control, "Visible");
    return c && c->visible;
  }
  bool Enabled(const std::string& control) {
    Control* c = Find(control, "Enabled");
    return c && c->enabled;
  }
  uint32_t Colour(const std::string& control) {
    Control* c = Find(control, "Colour");
    return c ? c->colour : 0;
  }
  void SetCurrentPage(const std::string& tab, int page) {
    if (Control* c = Find(tab, "SetCurrentPage", {ui::ControlKind::kTab})) c->selected = page;
  }
  // The user clicks a page's title: the page changes, then the event.
  void UserChoosePage(const std::string& tab, int page) {
    Control* c = Find(tab, "UserChoosePage", {ui::ControlKind::kTab});
    if (!c) return;
    if (page < 0 || page >= static_cast<int>(c->decl.items.size())) {
      ADD_FAILURE() << "UserChoosePage: tab \"" << tab << "\" has no page " << page;
      return;
    }
    c->selected = page;
    Raise({ui::EventType::kPageChanged, tab, -1, page});
  }
  void SetChecked(const std::string& check_box, bool checked) override {
    if (Control* c = Find(check_box, "SetChecked", {ui::ControlKind::kCheckBox})) {
      c->checked = checked;
    }
  }

  std::string Text(const std::string& control) override {
    Control* c = Find(control, "Text");
    return c ? c->text : std::string();
  }
  void SetText(const std::string& control, const std::string& text) override {
    Control* c = Find(control, "SetText");
    if (!c) return;
    c->text = text;
    if (c->decl.kind == ui::ControlKind::kTransparentLabel) log.push_back("text " + text);
    if (c->decl.kind == ui::ControlKind::kEdit) {
      Raise({ui::EventType::kTextChanged, control, -1, -1, 0, text});
    }
  }
  void SetVisible(const std::string& control, bool visible) override {
    Control* c = Find(control, "SetVisible");
    if (!c) return;
    c->visible = visible;
    log.push_back((visible ? "show " : "hide ") + control);
  }
  void SetEnabled(const std::string& control, bool enabled) override {
    Control* c = Find(control, "SetEnabled");
    if (!c) return;
    c->enabled = enabled;
    log.push_back((enabled ? "enable " : "disable ") + control);
  }
  void SetColour(const std::string& control, uint32_t colour) override {
    if (Control* c = Find(control, "SetColour")) c->colour = colour;
  }
  int CurrentPage(const std::string& tab) override {
    Control* c = Find(tab, "CurrentPage", {ui::ControlKind::kTab});
    return c ? c->selected : -1;
  }
  bool Checked(const std::string& check_box) override {
    Control* c = Find(check_box, "Checked", {ui::ControlKind::kCheckBox});
    return c && c->checked;
  }
  std::string Picture(const std::string& picture_box) override {
    Control* c = Find(picture_box, "Picture", {ui::ControlKind::kPicture});
    return c ? c->picture : std::string();
  }
  void SetPicture(const std::string& picture_box, const std::string& bytes) override {
    if (Control* c = Find(picture_box, "SetPicture", {ui::ControlKind::kPicture})) {
      c->picture = bytes;
    }
  }

  void ListDeleteAll(const std::string& list) override {
    Control* c = FindList(list, "ListDeleteAll");
    if (!c) return;
    c->rows.clear();
    c->selected = -1;
  }
  int ListInsertRow(const std::string& list, int index) override {
    Control* c = FindList(list, "ListInsertRow");
    if (!c) return -1;
    int count = static_cast<int>(c->rows.size());
    int row = (index < 0 || index > count) ? count : index;
    c->rows.insert(c->rows.begin() + row, Row{});
    if (c->selected >= row) ++c->selected;
    return row;
  }
  void ListSetCell(const std::string& list, int row, int column, const std::string& text) override {
    Row* r = FindRow(list, row, "ListSetCell");
    if (!r || column < 0) return;
    const auto at = static_cast<size_t>(column);
    if (r->cells.size() <= at) r->cells.resize(at + 1);
    r->cells[at] = text;
  }
  std::string ListGetCell(const std::string& list, int row, int column) override {
    Row* r = FindRow(list, row, "ListGetCell");
    if (!r || column < 0) return {};
    const auto at = static_cast<size_t>(column);
    return at < r->cells.size() ? r->cells[at] : std::string();
  }
  int ListRowCount(const std::string& list) override {
    Control* c = FindList(list, "ListRowCount");
    return c ? static_cast<int>(c->rows.size()) : 0;
  }
  void ListSetCheck(const std::string& list, int row, bool checked) override {
    if (Row* r = FindRow(list, row, "ListSetCheck", {ui::ControlKind::kCheckList})) {
      r->checked = checked;
    }
  }
  bool ListChecked(const std::string& list, int row) override {
    Row* r = FindRow(list, row, "ListChecked", {ui::ControlKind::kCheckList});
    return r && r->checked;
  }
  void ListDeleteRow(const std::string& list, int row) override {
    Control* c = FindList(list, "ListDeleteRow");
    if (!c || row < 0 || row >= static_cast<int>(c->rows.size())) return;
    c->rows.erase(c->rows.begin() + row);
    if (c->selected == row) c->selected = -1;
    else if (c->selected > row) --c->selected;
  }
  int SelectedRow(const std::string& list) override {
    Control* c = FindList(list, "SelectedRow");
    return c ? c->selected : -1;
  }
  void SetSelectedRow(const std::string& list, int row) override {
    Control* c = FindList(list, "SetSelectedRow");
    if (!c) return;
    c->selected = row >= 0 && row < static_cast<int>(c->rows.size()) ? row : -1;
  }

  int ComboAddItem(const std::string& combo, const std::string& text) override {
    Control* c = Find(combo, "ComboAddItem", {ui::ControlKind::kCombo});
    if (!c) return -1;
    c->items.push_back(text);
    return static_cast<int>(c->items.size()) - 1;
  }
  std::string ComboGetItem(const std::string& combo, int index) override {
    Control* c = Find(combo, "ComboGetItem", {ui::ControlKind::kCombo});
    if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return {};
    return c->items[static_cast<size_t>(index)];
  }
  int SelectedItem(const std::string& combo) override {
    Control* c = Find(combo, "SelectedItem", {ui::ControlKind::kCombo});
    return c ? c->selected : -1;
  }
  void SetSelectedItem(const std::string& combo, int index) override {
    if (Control* c = Find(combo, "SetSelectedItem", {ui::ControlKind::kCombo})) c->selected = index;
  }

  int ShowMessage(const std::string& text, int style, const std::string& title) override {
    messages.push_back({text, style, title});
    log.push_back("message " + text);
    if (answers.empty()) return ui::kAnswerOk;
    int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void PopupMenu(const std::string& menu) override {
    if (!Menu(menu)) {
      ADD_FAILURE() << "PopupMenu: no menu \"" << menu << "\" on form \"" << form_.name << "\"";
      return;
    }
    menus_opened.push_back(menu);
    log.push_back("menu " + menu);
  }
  void Close() override {
    if (closed_) return;
    closed_ = true;
    Raise({ui::EventType::kClosed, ""});
  }

 private:
  struct Row {
    std::vector<std::string> cells;
    bool checked = false;
  };
  struct Control {
    ui::ControlSpec decl;
    std::string text;
    uint32_t colour = 0;
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    int selected = -1;
    std::string picture;
    std::vector<std::string> items;
    std::vector<Row> rows;
  };

  const ui::MenuSpec* Menu(const std::string& menu) const {
    for (const auto& m : form_.menus) {
      if (m.name == menu) return &m;
    }
    return nullptr;
  }

  // The control `name` of the form, when the form declares it and it is of
  // one of `kinds` (any kind when none are given; the window itself, "",
  // only then). Otherwise the test fails and the operation does nothing.
  Control* Find(const std::string& name, const char* operation,
                std::initializer_list<ui::ControlKind> kinds = {}) {
    auto it = controls_.find(name);
    if (it == controls_.end()) {
      ADD_FAILURE() << operation << ": no control \"" << name << "\" on form \"" << form_.name
                    << "\"";
      return nullptr;
    }
    if (kinds.size() == 0) return &it->second;
    bool fits = !name.empty() && std::find(kinds.begin(), kinds.end(), it->second.decl.kind) !=
                                     kinds.end();
    if (!fits) {
      ADD_FAILURE() << operation << ": \"" << name << "\" on form \"" << form_.name
                    << "\" is not a control of the kind it applies to";
      return nullptr;
    }
    return &it->second;
  }
  Control* FindList(const std::string& name, const char* operation) {
    return Find(name, operation, {ui::ControlKind::kList, ui::ControlKind::kCheckList});
  }
  // A row of a list; a row that is not there is no failure (the toolkits
  // ignore it too).
  Row* FindRow(const std::string& list, int row, const char* operation,
               std::initializer_list<ui::ControlKind> kinds = {ui::ControlKind::kList,
                                                               ui::ControlKind::kCheckList}) {
    Control* c = Find(list, operation, kinds);
    if (!c || row < 0 || row >= static_cast<int>(c->rows.size())) return nullptr;
    return &c->rows[static_cast<size_t>(row)];
  }

  // A control is declared once, after the tab page or group box it lies on.
  void CheckDeclaration(const ui::ControlSpec& c) {
    if (c.name.empty() || controls_.count(c.name)) {
      ADD_FAILURE() << "control \"" << c.name << "\" on form \"" << form_.name
                    << "\" is unnamed or declared twice";
    }
    if (c.parent.empty()) return;
    auto parent = controls_.find(c.parent);
    bool fits = parent != controls_.end() &&
                (parent->second.decl.kind == ui::ControlKind::kGroup ||
                 (parent->second.decl.kind == ui::ControlKind::kTab && c.page >= 0 &&
                  c.page < static_cast<int>(parent->second.decl.items.size())));
    if (!fits) {
      ADD_FAILURE() << "control \"" << c.name << "\" on form \"" << form_.name
                    << "\": no group box or tab page \"" << c.parent << "\" " << c.page
                    << " declared before it";
    }
  }

  // Whether `event` is one the named control can raise on a real toolkit.
  bool CanRaise(const ui::Event& event) {
    using ui::ControlKind;
    using ui::EventType;
    switch (event.type) {
      case EventType::kCreated:
      case EventType::kClosed:
        return Find(event.control, "the window's event") != nullptr;
      case EventType::kMenuItem:
        if (Menu(event.control)) return true;
        ADD_FAILURE() << "menu event: no menu \"" << event.control << "\" on form \""
                      << form_.name << "\"";
        return false;
      case EventType::kClicked:
        return Find(event.control, "click", {ControlKind::kButton}) != nullptr;
      case EventType::kCheckChanged:
        return Find(event.control, "check event", {ControlKind::kCheckList}) != nullptr;
      case EventType::kDoubleClicked:
        return Find(event.control, "double-click",
                    {ControlKind::kList, ControlKind::kCheckList, ControlKind::kPicture}) !=
               nullptr;
      case EventType::kPictureReleased:
        return Find(event.control, "picture click", {ControlKind::kPicture}) != nullptr;
      case EventType::kTextChanged:
        return Find(event.control, "text change", {ControlKind::kEdit}) != nullptr;
      case EventType::kItemSelected:
        return Find(event.control, "item choice", {ControlKind::kCombo}) != nullptr;
      case EventType::kPageChanged:
        return Find(event.control, "page choice", {ControlKind::kTab}) != nullptr;
    }
    return false;
  }

  ui::FormSpec form_;
  ui::EventHandler handler_;
  std::map<std::string, Control> controls_;
  bool closed_ = false;
};

// The tray icon in memory: what the logic set, and the user's choice of a
// menu item (an item the menu does not have fails the test).
class FakeTray : public ui::TrayIcon {
 public:
  FakeTray(ui::TraySpec tray, ui::TrayHandler handler, FakeTray** alive)
      : tray_spec_(std::move(tray)), handler_(std::move(handler)), alive_(alive) {
    *alive_ = this;
  }
  ~FakeTray() override { *alive_ = nullptr; }

  void SetTip(const std::string& text) override { tip_ = text; }
  void SetBusy(bool busy) override { busy_ = busy; }

  const ui::TraySpec& declared() const { return tray_spec_; }
  // A click on the icon: whether its menu would open.
  bool MenuOpensOnClick() const { return !tray_spec_.menu_allowed || tray_spec_.menu_allowed(); }
  const std::string& tip() const { return tip_; }
  bool busy() const { return busy_; }
  void Choose(const std::string& item) {
    const std::vector<std::string>& items = tray_spec_.items;
    if (std::find(items.begin(), items.end(), item) == items.end()) {
      ADD_FAILURE() << "the tray's menu has no item \"" << item << "\"";
      return;
    }
    handler_(item);
  }

 private:
  ui::TraySpec tray_spec_;
  ui::TrayHandler handler_;
  FakeTray** alive_;
  std::string tip_;
  bool busy_ = false;
};

// The toolkit in memory: windows are FakeWindows, posted work waits for
// RunPosted, message boxes answer from a queue.
class FakeToolkit : public ui::Toolkit {
 public:
  // Called while a modal window is open, to act in it as the user would.
  std::function<void(FakeWindow&)> on_modal;
  std::deque<int> answers;
  std::vector<FakeWindow::MessageShown> messages;
  std::vector<std::string> urls_opened;
  std::string chosen_file;
  struct FileDialog {
    std::string title, filter, folder;
  };
  std::vector<FileDialog> file_dialogs;  // every open-file dialog shown
  std::vector<FileDialog> save_dialogs;  // every save-file dialog (folder: the suggested path)
  std::deque<std::string> save_answers;  // what they answer; "" (cancel) when empty
  std::string desktop = "/tmp";
  int events_processed = 0;
  int menus_closed = 0;  // calls of CloseMenus
  bool has_tray = true;  // whether the desktop has a notification area

  ui::Window* OpenWindow(const ui::FormSpec& form, ui::EventHandler handler, ui::Window*,
                         bool modal) override {
    windows_.push_back(std::make_unique<FakeWindow>(form, std::move(handler)));
    FakeWindow* window = windows_.back().get();
    window->Raise({ui::EventType::kCreated, ""});
    if (modal) {
      if (on_modal) on_modal(*window);
      window->Close();
      return nullptr;
    }
    return window;
  }
  int ShowMessage(const std::string& text, int style, const std::string& title) override {
    messages.push_back({text, style, title});
    if (answers.empty()) return ui::kAnswerOk;
    int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // Safe from any thread, as the toolkit's Post must be.
  void Post(std::function<void()> work) override {
    std::lock_guard lock(posted_mutex_);
    posted_.push_back(std::move(work));
  }
  void OpenUrl(const std::string& url) override { urls_opened.push_back(url); }
  std::string ChooseFile(ui::Window*, const std::string& title, const std::string& filter,
                         const std::string& folder) override {
    file_dialogs.push_back({title, filter, folder});
    return chosen_file;
  }
  std::string ChooseSaveFile(ui::Window*, const std::string& title, const std::string& filter,
                             const std::string& suggested) override {
    save_dialogs.push_back({title, filter, suggested});
    if (save_answers.empty()) return {};
    std::string answer = save_answers.front();
    save_answers.pop_front();
    return answer;
  }
  std::string DesktopFolder() override { return desktop; }
  std::unique_ptr<ui::TrayIcon> MakeTrayIcon(const ui::TraySpec& tray,
                                             ui::TrayHandler handler) override {
    if (!has_tray) return nullptr;
    if (tray_) ADD_FAILURE() << "a second tray icon while the first is shown";
    return std::make_unique<FakeTray>(tray, std::move(handler), &tray_);
  }
  // The tray icon shown now, if any.
  FakeTray* Tray() { return tray_; }
  void CloseMenus() override { ++menus_closed; }
  void ProcessEvents() override { ++events_processed; }
  int Run() override {
    RunPosted();
    return 0;
  }

  // Runs the work posted so far (and what it posts in turn).
  void RunPosted() {
    for (;;) {
      std::function<void()> work;
      {
        std::lock_guard lock(posted_mutex_);
        if (posted_.empty()) return;
        work = std::move(posted_.front());
        posted_.pop_front();
      }
      work();
    }
  }
  FakeWindow* LastWindow() { return windows_.empty() ? nullptr : windows_.back().get(); }

 private:
  std::vector<std::unique_ptr<FakeWindow>> windows_;
  FakeTray* tray_ = nullptr;
  mutable std::mutex posted_mutex_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace lansuo::testing
