#pragma once

#include "app/app_state.h"
#include "ui/toolkit.h"

namespace lansuo::app {

// The recordings list and the macros list of the main window: fills, the
// single-check rule, and the delete commands.
void FillRecordingsList(ui::Window& window, const AppState& state);
void FillMacrosList(ui::Window& window, const AppState& state);

void OnRecordingCheckChanged(ui::Window& window, AppState& state, int row, bool checked);
void OnMacroCheckChanged(ui::Window& window, AppState& state, int row, bool checked);

void DeleteRecording(ui::Window& window, const AppState& state);
void DeleteMacro(ui::Window& window, const AppState& state);

// The name in column 1 of a row, "" when the row does not exist.
std::string ScriptNameAt(ui::Window& window, const char* list, int row);

}  // namespace lansuo::app
