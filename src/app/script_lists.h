#pragma once

#include <string>

#include "app/app_state.h"
#include "archive/macro_archive.h"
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

// The end of "导出宏" and "导入宏" (app/archive_jobs.h): what was written to
// `path`, or what went wrong, in a message; an import refills the lists and
// selects the new macro.
void ReportExport(ui::Window& window, const std::string& path, const ArchiveOutcome& exported);
void ReportImport(ui::Window& window, AppState& state, const std::string& path,
                  const ArchiveOutcome& imported);

// The name in column 1 of a row, "" when the row does not exist.
std::string ScriptNameAt(ui::Window& window, const char* list, int row);

// The ticked row of a list, -1 when no row is ticked.
int TickedRow(ui::Window& window, const char* list);

}  // namespace lansuo::app
