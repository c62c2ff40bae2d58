#pragma once

#include "app/app_state.h"
#include "ui/toolkit.h"

namespace lansuo::app {

// The recordings list and the macros list of the main window: fills, the
// single-check rule, and the delete commands.
//
// A fill keeps the ticked script ticked when it is still there (CheckedRow
// follows it to its new row); when it is gone, the page returns to its
// nothing-ticked state, so F8 never runs a script the user has not ticked.
void FillRecordingsList(ui::Window& window, AppState& state);
void FillMacrosList(ui::Window& window, AppState& state);

void OnRecordingCheckChanged(ui::Window& window, AppState& state, int row, bool checked);
void OnMacroCheckChanged(ui::Window& window, AppState& state, int row, bool checked);

// Each says so in a message when the file or folder could not be deleted.
void DeleteRecording(ui::Window& window, AppState& state);
void DeleteMacro(ui::Window& window, AppState& state);

// "导出宏": the ticked macro, else the selected one, into a zip file the user
// names in the save dialog. "导入宏": a zip file the user opens becomes a new
// macro, and the list is refilled. Each says what went wrong in a message.
void ExportMacroArchive(ui::Toolkit& toolkit, ui::Window& window, AppState& state);
void ImportMacroArchive(ui::Toolkit& toolkit, ui::Window& window, AppState& state);

// The name in column 1 of a row, "" when the row does not exist.
std::string ScriptNameAt(ui::Window& window, const char* list, int row);

// The ticked row of a list, -1 when no row is ticked.
int TickedRow(ui::Window& window, const char* list);

}  // namespace lansuo::app
