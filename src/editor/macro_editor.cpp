#include "editor/macro_editor.h"

#include <string_view>
#include <utility>

#include "base/files.h"
#include "base/folders.h"
#include "base/integers.h"
#include "base/names.h"
#include "base/text.h"
#include "base/unique_name.h"
#include "editor/command_list.h"
#include "editor/editor_form.h"
#include "editor/find_image_panel.h"

namespace lansuo::editor {
namespace {

constexpr int kErrorMessage = ui::kMessageOk + ui::kMessageErrorIcon;

// A recording name goes into a script line as GBK and comes back out of it
// as the name of a file: it must be a plain name that survives the trip and
// holds neither of the line format's separators.
bool FitsInScriptLine(const std::string& name) {
  if (!IsPlainName(name)) return false;
  const std::string gbk = Utf8ToGbk(name);
  return gbk.find_first_of(",|") == std::string::npos && GbkToUtf8(gbk) == name;
}

// The loop-count and accuracy boxes correct a value below 1 at once.
void CheckAtLeastOne(ui::Window& window, const std::string& box, const std::string& text,
                     const char* message, const char* reset) {
  if (ReadInt(text) > 0) return;
  window.ShowMessage(message, kErrorMessage);
  window.SetText(box, reset);
}

}  // namespace

MacroEditorWindow::MacroEditorWindow(ui::Toolkit& toolkit, Screen& screen, PictureSearch& search,
                                     std::string data_root)
    : toolkit_(toolkit), screen_(screen), search_(search),
      data_root_(std::move(data_root)) {}

void MacroEditorWindow::Open(ui::Window* owner, const std::string& macro_name) {
  if (!macro_name.empty() && !IsPlainName(macro_name)) {
    const std::string text = kBadMacroName + PrintableName(macro_name);
    if (owner) {
      owner->ShowMessage(text, kErrorMessage);
    } else {
      toolkit_.ShowMessage(text, kErrorMessage, ui::kMessageTitle);
    }
    return;
  }
  macro_name_ = macro_name;
  toolkit_.OpenWindow(
      MacroEditorForm(),
      [this](ui::Window& window, const ui::Event& event) { Handle(window, event); }, owner,
      true);
}

void MacroEditorWindow::Handle(ui::Window& window, const ui::Event& event) {
  switch (event.type) {
    case ui::EventType::kCreated:
      OpenEditor(window);
      return;
    case ui::EventType::kItemSelected:
      if (event.control == kKindSelector) {
        ShowPanel(window,
                  event.text.empty() ? window.ComboGetItem(kKindSelector, event.item) : event.text);
      }
      return;
    case ui::EventType::kClicked:
      OnClicked(window, event.control);
      return;
    case ui::EventType::kTextChanged:
      OnTextChanged(window, event.control, event.text);
      return;
    case ui::EventType::kDoubleClicked:
      if (event.control == kCommandList &&
          !window.ListGetCell(kCommandList, window.SelectedRow(kCommandList), kNumberColumn)
               .empty()) {
        ShowRowSettings(window, window.SelectedRow(kCommandList));
        window.PopupMenu(kRowMenu);
      }
      return;
    case ui::EventType::kMenuItem:
      if (event.control == kRowMenu && event.text == kDeleteRowItem) DeleteCurrentRow(window);
      return;
    default:
      return;
  }
}

void MacroEditorWindow::OpenEditor(ui::Window& window) {
  if (!macro_name_.empty()) {
    folder_ = MacroFolder(data_root_, macro_name_);
    LoadMacroRows(window, folder_);
  } else {
    // A new macro exists on disk from now on, saved or not; the user is not
    // asked for a name. A failure here shows when the macro is saved.
    folder_ = MacroFolder(data_root_, UniqueName());
    CreateFolderPath(folder_ + "/" + kPictureFolderName);
    WriteFileAtomic(MacroScriptPath(folder_), "");
  }
  FillRecordingChoices(window, data_root_);
}

void MacroEditorWindow::ShowRowSettings(ui::Window& window, int row) {
  // A find-image row shows its settings in its panel, ready to be added again.
  if (window.ListGetCell(kCommandList, row, kKindColumn) != kFindKind) return;
  ShowFindImageParams(window, folder_, window.ListGetCell(kCommandList, row, kParamsColumn));
  window.SetSelectedItem(kKindSelector, 2);  // kFindKind
  ShowPanel(window, kFindKind);
}

void MacroEditorWindow::ShowPanel(ui::Window& window, const std::string& kind) {
  static constexpr std::pair<const char*, const char*> kPanels[] = {
      {kReplayKind, kReplayPanel},
      {kWaitKind, kWaitPanel},
      {kFindKind, kFindPanel},
      {kLoopKind, kLoopPanel},
  };
  bool known = false;
  for (const auto& [name, panel] : kPanels) known = known || kind == name;
  if (!known) return;
  for (const auto& [name, panel] : kPanels) window.SetVisible(panel, kind == name);
}

void MacroEditorWindow::OnClicked(ui::Window& window, const std::string& control) {
  if (control == kReplayAppend || control == kReplayInsert) {
    AddReplay(window, control == kReplayInsert);
  } else if (control == kWaitAppend || control == kWaitInsert) {
    AddCommand(window, control == kWaitInsert, kWaitKind,
               window.Text(kWaitTime) + "," + window.Text(kWaitRandom));
  } else if (control == kLoopAppend || control == kLoopInsert) {
    AddCommand(window, control == kLoopInsert, kLoopKind, window.Text(kLoopCount));
  } else if (control == kFindAppend || control == kFindInsert) {
    AddFindImage(window, control == kFindInsert);
  } else if (control == kFindLoad) {
    LoadFindPicture(toolkit_, window);
  } else if (control == kFindClear) {
    window.SetPicture(kFindPicture, "");
  } else if (control == kFindTest) {
    TestFindPicture(toolkit_, window, screen_, search_);
  } else if (control == kSaveButton) {
    SaveAndExit(window);
  }
}

void MacroEditorWindow::OnTextChanged(ui::Window& window, const std::string& control,
                                      const std::string& text) {
  if (control == kLoopCount || control == kFindLoopCount) {
    CheckAtLeastOne(window, control, text, kLoopCountTooSmall, kLoopCountReset);
  } else if (control == kFindAccuracy) {
    CheckAtLeastOne(window, control, text, kAccuracyTooSmall, kAccuracyReset);
  }
}

void MacroEditorWindow::AddCommand(ui::Window& window, bool insert, const std::string& kind,
                                   const std::string& params) {
  if (insert) {
    InsertCommandRow(window, kind, params);
  } else {
    AppendCommandRow(window, kind, params);
  }
}

void MacroEditorWindow::AddReplay(ui::Window& window, bool insert) {
  // No recordings: the command names none, and does nothing when it runs.
  const std::string name =
      window.ComboGetItem(kReplayRecording, window.SelectedItem(kReplayRecording));
  if (!name.empty() && !FitsInScriptLine(name)) {
    window.ShowMessage(kBadRecordingName + PrintableName(name), kErrorMessage);
    return;
  }
  AddCommand(window, insert, kReplayKind,
             name + "," + window.Text(kReplayLoopCount) + "," + window.Text(kReplayWait) + "," +
                 window.Text(kReplayRandom));
}

void MacroEditorWindow::AddFindImage(ui::Window& window, bool insert) {
  const FindImageParams made = MakeFindImageParams(window, folder_);
  // The row goes in all the same, so the user sees which picture is missing.
  if (!made.picture_written) {
    window.ShowMessage(kPictureWriteFailed + made.picture_path + "（" +
                           ReasonTextChinese(made.picture_written.error) + "）",
                       kErrorMessage);
  }
  AddCommand(window, insert, kFindKind, made.params);
}

void MacroEditorWindow::SaveAndExit(ui::Window& window) {
  const IoResult saved = SaveMacro(window, folder_);
  if (saved) {
    window.Close();
    return;
  }
  // The editor stays open with every row, so nothing composed is lost.
  window.ShowMessage(
      kSaveFailed + MacroScriptPath(folder_) + "（" + ReasonTextChinese(saved.error) + "）",
      kErrorMessage);
}

}  // namespace lansuo::editor
