#include "app/script_lists.h"

#include <string>

#include "app/main_form.h"
#include "base/folders.h"
#include "base/names.h"

namespace lansuo::app {
namespace {

void AddRow(ui::Window& window, const char* list, const std::string& number,
            const std::string& name, const std::string& path) {
  int row = window.ListInsertRow(list, -1);
  window.ListSetCell(list, row, 0, number);
  window.ListSetCell(list, row, 1, name);
  window.ListSetCell(list, row, 2, path);
}

// The single-check rule shared by both lists.
void OnCheckChanged(ui::Window& window, AppState& state, const char* list, const char* status,
                    int row, bool checked, const char* checked_text,
                    const char* unchecked_text) {
  if (checked) {
    int count = window.ListRowCount(list);
    for (int r = 0; r < count; ++r) window.ListSetCheck(list, r, false);
    window.ListSetCheck(list, row, true);
    window.SetText(status, checked_text);
    window.SetColour(status, ui::kBlue);
    state.checked_row = row;
  } else {
    window.SetText(status, unchecked_text);
    window.SetColour(status, ui::kDarkGreen);
  }
}

// The selected row's name after the user confirmed; "" when there is no
// selected row, the user cancelled, or the name could not be a file name.
std::string ConfirmedSelection(ui::Window& window, const char* list) {
  int row = window.SelectedRow(list);
  if (window.ListGetCell(list, row, 0).empty()) return {};
  if (window.ShowMessage(kConfirmDelete, ui::kMessageOkCancel) != ui::kAnswerOk) return {};
  std::string name = window.ListGetCell(list, row, 1);
  return IsPlainName(name) ? name : std::string();
}

}  // namespace

std::string ScriptNameAt(ui::Window& window, const char* list, int row) {
  if (window.ListGetCell(list, row, 0).empty()) return {};
  return window.ListGetCell(list, row, 1);
}

void FillRecordingsList(ui::Window& window, const AppState& state) {
  window.ListDeleteAll(kRecordingsList);
  int i = 0;
  for (const std::string& name : ListScriptFiles(RecordingsFolder(state.data_root))) {
    AddRow(window, kRecordingsList, std::to_string(++i), name,
           std::string("/") + kRecordingsFolderName + "/" + name);
  }
}

void FillMacrosList(ui::Window& window, const AppState& state) {
  window.ListDeleteAll(kMacrosList);
  int i = 0;
  for (const std::string& name : ListSubfolders(MacrosFolder(state.data_root))) {
    AddRow(window, kMacrosList, std::to_string(i++), name,
           std::string("/") + kMacrosFolderName + "/" + name + "/");
  }
}

void OnRecordingCheckChanged(ui::Window& window, AppState& state, int row, bool checked) {
  OnCheckChanged(window, state, kRecordingsList, kRecorderStatus, row, checked, kRecorderReady,
                 kRecorderIdle);
}

void OnMacroCheckChanged(ui::Window& window, AppState& state, int row, bool checked) {
  OnCheckChanged(window, state, kMacrosList, kMacroStatus, row, checked, kMacroReady,
                 kMacroNone);
}

void DeleteRecording(ui::Window& window, const AppState& state) {
  std::string name = ConfirmedSelection(window, kRecordingsList);
  if (name.empty()) return;
  DeleteFile(RecordingsFolder(state.data_root) + "/" + name);
  FillRecordingsList(window, state);
  window.SetText(kRecorderStatus, kRecorderIdle);  // the colour stays as it was
}

void DeleteMacro(ui::Window& window, const AppState& state) {
  std::string name = ConfirmedSelection(window, kMacrosList);
  if (name.empty()) return;
  DeleteFolderTree(MacroFolder(state.data_root, name));
  FillMacrosList(window, state);
}

}  // namespace lansuo::app
