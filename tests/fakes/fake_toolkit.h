#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ui/toolkit.h"

namespace lansuo::testing {

// A window whose controls are plain values in memory. Tests read and change
// them directly and raise events as a user would.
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
  bool Has(const std::string& control) const { return controls_.count(control) > 0; }

  // Raises an event as the user would cause it.
  void Raise(const ui::Event& event) { handler_(*this, event); }
  void Click(const std::string& button) { Raise({ui::EventType::kClicked, button}); }
  void ChooseMenuItem(const std::string& menu, const std::string& item) {
    const auto& items = MenuItems(menu);
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i] == item) {
        Raise({ui::EventType::kMenuItem, menu, -1, static_cast<int>(i), 0, item});
        return;
      }
    }
  }
  // The user clicks a row's check box: the mark flips, then the event.
  void UserToggleCheck(const std::string& list, int row) {
    bool now = !ListChecked(list, row);
    ListSetCheck(list, row, now);
    Raise({ui::EventType::kCheckChanged, list, row, -1, now ? 1 : 0});
  }
  void Type(const std::string& edit, const std::string& text) {
    SetText(edit, text);
  }

  // Answers for the coming message boxes (kAnswerOk when none is queued).
  std::deque<int> answers;
  std::vector<MessageShown> messages;
  std::vector<std::string> menus_opened;
  std::vector<std::string> log;  // visibility changes and other steps, in order

  const std::vector<std::string>& MenuItems(const std::string& menu) const {
    static const std::vector<std::string> none;
    for (const auto& m : form_.menus) {
      if (m.name == menu) return m.items;
    }
    return none;
  }
  bool Enabled(const std::string& control) { return controls_[control].enabled; }

  std::string Text(const std::string& control) override { return controls_[control].text; }
  void SetText(const std::string& control, const std::string& text) override {
    Control& c = controls_[control];
    c.text = text;
    if (c.decl.kind == ui::ControlKind::kTransparentLabel) log.push_back("text " + text);
    if (c.decl.kind == ui::ControlKind::kEdit) {
      Raise({ui::EventType::kTextChanged, control, -1, -1, 0, text});
    }
  }
  bool Visible(const std::string& control) override { return controls_[control].visible; }
  void SetVisible(const std::string& control, bool visible) override {
    controls_[control].visible = visible;
    log.push_back((visible ? "show " : "hide ") + control);
  }
  void SetEnabled(const std::string& control, bool enabled) override {
    controls_[control].enabled = enabled;
    log.push_back((enabled ? "enable " : "disable ") + control);
  }
  uint32_t Colour(const std::string& control) override { return controls_[control].colour; }
  void SetColour(const std::string& control, uint32_t colour) override {
    controls_[control].colour = colour;
  }
  int CurrentPage(const std::string& tab) override { return controls_[tab].selected; }
  void SetCurrentPage(const std::string& tab, int page) override { controls_[tab].selected = page; }
  bool Checked(const std::string& check_box) override { return controls_[check_box].checked; }
  void SetChecked(const std::string& check_box, bool checked) override {
    controls_[check_box].checked = checked;
  }
  std::string Picture(const std::string& picture_box) override {
    return controls_[picture_box].picture;
  }
  void SetPicture(const std::string& picture_box, const std::string& bytes) override {
    controls_[picture_box].picture = bytes;
  }

  void ListDeleteAll(const std::string& list) override {
    controls_[list].rows.clear();
    controls_[list].selected = -1;
  }
  int ListInsertRow(const std::string& list, int index) override {
    auto& rows = controls_[list].rows;
    int count = static_cast<int>(rows.size());
    int row = (index < 0 || index > count) ? count : index;
    rows.insert(rows.begin() + row, Row{});
    int& selected = controls_[list].selected;
    if (selected >= row) ++selected;
    return row;
  }
  void ListSetCell(const std::string& list, int row, int column, const std::string& text) override {
    auto& rows = controls_[list].rows;
    if (row < 0 || row >= static_cast<int>(rows.size()) || column < 0) return;
    auto& cells = rows[static_cast<size_t>(row)].cells;
    if (cells.size() <= static_cast<size_t>(column)) cells.resize(static_cast<size_t>(column) + 1);
    cells[static_cast<size_t>(column)] = text;
  }
  std::string ListGetCell(const std::string& list, int row, int column) override {
    auto& rows = controls_[list].rows;
    if (row < 0 || row >= static_cast<int>(rows.size()) || column < 0) return {};
    auto& cells = rows[static_cast<size_t>(row)].cells;
    return static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)] : "";
  }
  int ListRowCount(const std::string& list) override {
    return static_cast<int>(controls_[list].rows.size());
  }
  void ListSetCheck(const std::string& list, int row, bool checked) override {
    auto& rows = controls_[list].rows;
    if (row >= 0 && row < static_cast<int>(rows.size())) rows[static_cast<size_t>(row)].checked = checked;
  }
  bool ListChecked(const std::string& list, int row) override {
    auto& rows = controls_[list].rows;
    return row >= 0 && row < static_cast<int>(rows.size()) && rows[static_cast<size_t>(row)].checked;
  }
  void ListDeleteRow(const std::string& list, int row) override {
    auto& rows = controls_[list].rows;
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    rows.erase(rows.begin() + row);
    int& selected = controls_[list].selected;
    if (selected == row) selected = -1;
    else if (selected > row) --selected;
  }
  int SelectedRow(const std::string& list) override { return controls_[list].selected; }
  void SetSelectedRow(const std::string& list, int row) override {
    controls_[list].selected = row >= 0 && row < ListRowCount(list) ? row : -1;
  }

  int ComboAddItem(const std::string& combo, const std::string& text) override {
    controls_[combo].items.push_back(text);
    return static_cast<int>(controls_[combo].items.size()) - 1;
  }
  std::string ComboGetItem(const std::string& combo, int index) override {
    auto& items = controls_[combo].items;
    return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<size_t>(index)] : "";
  }
  int SelectedItem(const std::string& combo) override { return controls_[combo].selected; }
  void SetSelectedItem(const std::string& combo, int index) override {
    controls_[combo].selected = index;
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

  ui::FormSpec form_;
  ui::EventHandler handler_;
  std::map<std::string, Control> controls_;
  bool closed_ = false;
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
  size_t PostedCount() const {
    std::lock_guard lock(posted_mutex_);
    return posted_.size();
  }
  FakeWindow* LastWindow() { return windows_.empty() ? nullptr : windows_.back().get(); }

 private:
  std::vector<std::unique_ptr<FakeWindow>> windows_;
  mutable std::mutex posted_mutex_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace lansuo::testing
