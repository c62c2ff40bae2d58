/*
 * Fills the main window's recordings and macros lists from the data folders, keeps at most one row
 * ticked in each list, deletes the selected script after the user confirms, and reports how an
 * export or import ended. Both lists have three columns (number, name, path) and are filled
 * through Refill. Refill notes the ticked name before clearing the rows and ticks that name again
 * afterwards, or resets the page's status label when the name is gone. A status label shows its
 * "ready" text in blue while a row is ticked and its idle text in dark green otherwise. Deletes
 * and imports refill the lists, so the rows follow the folders.
 */
#include "app/script_lists.h"

#include <string>
#include <tuple>
#include <vector>

#include "app/main_form.h"
#include "archive/macro_archive.h"
#include "record/anchor_file.h"
#include "base/folders.h"
#include "base/files.h"
#include "base/names.h"

namespace lansuo::app {
namespace {

// The single-check rule shared by both lists.
void OnCheckChanged(ui::Window& window, const char* list, const char* status,
                    int row, bool checked, const std::string& checked_text,
                    const std::string& unchecked_text) {
  // Ticking one row first unticks every row, so at most one row per list is ticked; e.g. ticking
  // row 3 while row 1 is ticked clears row 1, then ticks row 3.
  if (checked) {
    int count = window.ListRowCount(list);
    for (int r = 0; r < count; ++r) window.ListSetCheck(list, r, false);
    window.ListSetCheck(list, row, true);
    window.SetText(status, checked_text);
    window.SetColour(status, ui::kBlue);
  } else {
    // Unticking only changes the label: the rule above has already left every other row unticked.
    window.SetText(status, unchecked_text);
    window.SetColour(status, ui::kDarkGreen);
  }
}

// The page of a list: its status label and the texts of its two tick states.
struct ListPage {
  const char* list;
  const char* status;
  std::string ticked_text;
  std::string unticked_text;
};
ListPage RecordingsPage(const AppState& state) {
  return {kRecordingsList, kRecorderStatus, state.texts.recorder_ready,
          state.texts.recorder_idle};
}
ListPage MacrosPage(const AppState& state) {
  // The macros page's unticked text is the fixed kMacroNone, not a text that names the hotkey.
  return {kMacrosList, kMacroStatus, state.texts.macro_ready, kMacroNone};
}

// Refills a list with `rows` (name, path), keeping the tick on its script.
template <typename Rows>
void Refill(ui::Window& window, const ListPage& page, const Rows& rows) {
  // Read before the rows are deleted, because the tick goes with them.
  const std::string ticked = ScriptNameAt(window, page.list, TickedRow(window, page.list));
  window.ListDeleteAll(page.list);
  int ticked_row = -1;
  for (const auto& [number, name, path] : rows) {
    const int row = window.ListInsertRow(page.list, -1);
    window.ListSetCell(page.list, row, 0, number);
    window.ListSetCell(page.list, row, 1, name);
    window.ListSetCell(page.list, row, 2, path);
    // Matching is by name, so the tick follows a script to its new row when rows shift; with
    // duplicate names the last match wins.
    if (!ticked.empty() && name == ticked) ticked_row = row;
  }
  if (ticked_row >= 0) {
    window.ListSetCheck(page.list, ticked_row, true);
  } else if (!ticked.empty() || window.Text(page.status) == page.ticked_text) {
    window.SetText(page.status, page.unticked_text);
    window.SetColour(page.status, ui::kDarkGreen);
  }
}

// Tells the user what could not be deleted, and why.
void ReportDeleteFailure(ui::Window& window, const std::string& path, const IoResult& result) {
  // A successful result shows nothing, so callers can call this whatever the outcome.
  if (result) return;
  window.ShowMessage(std::string(kDeleteFailed) + path + "（" + ReasonTextChinese(result.error) +
                         "）",
                     ui::kMessageOk | ui::kMessageErrorIcon);
}

// The selected row's name after the user confirmed; "" when there is no
// selected row, the user cancelled, or the name could not be a file name.
std::string ConfirmedSelection(ui::Window& window, const char* list) {
  int row = window.SelectedRow(list);
  // An empty number cell is taken as no selection; it is checked before the confirm dialog, so no
  // dialog appears without a row.
  if (window.ListGetCell(list, row, 0).empty()) return {};
  if (window.ShowMessage(kConfirmDelete, ui::kMessageOkCancel) != ui::kAnswerOk) return {};
  std::string name = window.ListGetCell(list, row, 1);
  // A name with hidden characters runs nowhere, but it can go.
  return StaysInFolder(name) ? name : std::string();
}

}  // namespace

std::string ScriptNameAt(ui::Window& window, const char* list, int row) {
  // Column 0 holds the row number; an empty one is taken as no such row.
  if (window.ListGetCell(list, row, 0).empty()) return {};
  return window.ListGetCell(list, row, 1);
}

int TickedRow(ui::Window& window, const char* list) {
  const int count = window.ListRowCount(list);
  for (int row = 0; row < count; ++row) {
    // The first ticked row is returned; the single-check rule keeps it the only one.
    if (window.ListChecked(list, row)) return row;
  }
  return -1;
}

void FillRecordingsList(ui::Window& window, AppState& state) {
  std::vector<std::tuple<std::string, std::string, std::string>> rows;
  int i = 0;
  for (std::string& name : ListScriptFiles(RecordingsFolder(state.data_root))) {
    // The path is shown relative to the data root, as "/", the folder name, "/" and the file name.
    std::string path = std::string("/") + kRecordingsFolderName + "/" + name;
    // Recording rows are numbered from 1 (pre-increment).
    rows.emplace_back(std::to_string(++i), std::move(name), std::move(path));
  }
  Refill(window, RecordingsPage(state), rows);
}

void FillMacrosList(ui::Window& window, AppState& state) {
  std::vector<std::tuple<std::string, std::string, std::string>> rows;
  int i = 0;
  for (std::string& name : ListSubfolders(MacrosFolder(state.data_root))) {
    // A macro is a folder, so its path ends in "/".
    std::string path = std::string("/") + kMacrosFolderName + "/" + name + "/";
    // Macro rows are numbered from 0 (post-increment), unlike recording rows.
    rows.emplace_back(std::to_string(i++), std::move(name), std::move(path));
  }
  Refill(window, MacrosPage(state), rows);
}

void OnRecordingCheckChanged(ui::Window& window, AppState& state, int row, bool checked) {
  OnCheckChanged(window, kRecordingsList, kRecorderStatus, row, checked,
                 state.texts.recorder_ready, state.texts.recorder_idle);
}

void OnMacroCheckChanged(ui::Window& window, AppState& state, int row, bool checked) {
  OnCheckChanged(window, kMacrosList, kMacroStatus, row, checked, state.texts.macro_ready,
                 kMacroNone);
}

void DeleteRecording(ui::Window& window, AppState& state) {
  std::string name = ConfirmedSelection(window, kRecordingsList);
  if (name.empty()) return;
  const std::string path = RecordingsFolder(state.data_root) + "/" + name;
  const IoResult deleted = RemoveFile(path);
  // Its anchors go with it; a recording without them has none to remove.
  if (deleted && IsFile(AnchorsPathOf(path))) RemoveFile(AnchorsPathOf(path));
  // Refilled after the removal, so a deleted row disappears and Refill resets the status when the
  // ticked recording was the one deleted.
  FillRecordingsList(window, state);
  // The state follows the tick: a recording still ticked stays ready.
  if (TickedRow(window, kRecordingsList) < 0) {
    window.SetText(kRecorderStatus, state.texts.recorder_idle);
  }
  // Reported after the refill, so the list already shows what is left; a failed removal leaves its
  // row in place.
  ReportDeleteFailure(window, path, deleted);
}

void DeleteMacro(ui::Window& window, AppState& state) {
  std::string name = ConfirmedSelection(window, kMacrosList);
  if (name.empty()) return;
  const std::string path = MacroFolder(state.data_root, name);
  // The whole macro folder is removed, unlike a recording, which is one file plus its anchors
  // file.
  const IoResult deleted = DeleteFolderTree(path);
  FillMacrosList(window, state);
  ReportDeleteFailure(window, path, deleted);
}

// On failure the message names the path and the reason; on success it adds the skipped items and
// the recordings that were not found, each list joined by "、".
void ReportExport(ui::Window& window, const std::string& path, const ArchiveOutcome& exported) {
  if (!exported) {
    window.ShowMessage(std::string(kExportFailed) + path + "（" +
                           ArchiveErrorTextChinese(exported) + "）",
                       ui::kMessageOk | ui::kMessageErrorIcon);
    return;
  }
  std::string text = std::string(kExported) + path;
  if (!exported.skipped.empty()) {
    text += std::string("\n") + kExportLeftOut;
    for (size_t i = 0; i < exported.skipped.size(); ++i) {
      // A separator goes before every item but the first, e.g. {"a", "b"} gives "a、b".
      text += (i ? "、" : "") + exported.skipped[i];
    }
  }
  if (!exported.missing_recordings.empty()) {
    text += std::string("\n") + kExportMissingRecordings + exported.searched + "）：";
    for (size_t i = 0; i < exported.missing_recordings.size(); ++i) {
      text += (i ? "、" : "") + exported.missing_recordings[i];
    }
  }
  window.ShowMessage(text, ui::kMessageOk);
}

void ReportImport(ui::Window& window, AppState& state, const std::string& path,
                  const ArchiveOutcome& imported) {
  if (!imported) {
    window.ShowMessage(std::string(kImportFailed) + path + "（" +
                           ArchiveErrorTextChinese(imported) + "）",
                       ui::kMessageOk | ui::kMessageErrorIcon);
    return;
  }
  // The recordings list is refilled only when the import brought recordings.
  FillMacrosList(window, state);
  if (!imported.recordings.empty()) FillRecordingsList(window, state);
  // The new macro is the selected row, ready for "编辑宏" or a tick.
  const int rows = window.ListRowCount(kMacrosList);
  for (int row = 0; row < rows; ++row) {
    // Every row with the imported name is selected in turn, so the last match ends up selected.
    if (ScriptNameAt(window, kMacrosList, row) == imported.macro_name) {
      window.SetSelectedRow(kMacrosList, row);
    }
  }
  if (imported.renamed) {
    window.ShowMessage(std::string(kImportedAs) + imported.macro_name, ui::kMessageOk);
  }
  std::string renamed;
  // Each pair holds a recording's name and the name it was given; only pairs that differ are
  // listed, e.g. names x and y add "x → y".
  for (const auto& [name, given] : imported.recordings) {
    if (given != name) renamed += (renamed.empty() ? "" : "、") + name + " → " + given;
  }
  if (!renamed.empty()) {
    window.ShowMessage(std::string(kRecordingImportedAs) + renamed, ui::kMessageOk);
  }
}

}  // namespace lansuo::app
