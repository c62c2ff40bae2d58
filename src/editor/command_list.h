#pragma once

#include <string>

#include "base/io_result.h"
#include "exec/script_place.h"  // MacroScriptPath
#include "ui/toolkit.h"

namespace lansuo::editor {

// The command list of the editor: one row per command, columns number, kind
// name and parameters. The list is the only store of the macro while the
// editor is open. Texts in the window are UTF-8; the script file is GBK.

// Adds a row at the bottom, numbered with the new row count.
void AppendCommandRow(ui::Window& window, const std::string& kind, const std::string& params);

// Adds a row directly after the selected row (at the top when none is
// selected), keeps the selection on the same row and renumbers every row.
void InsertCommandRow(ui::Window& window, const std::string& kind, const std::string& params);

// Deletes the selected row, renumbers the rest from 1 and leaves no row
// selected. No file is touched, not even a find-image row's picture.
void DeleteCurrentRow(ui::Window& window);

// The rows of the macro script in `folder` ("岚梭脚本.l", deciphered): one
// row per line, the kind name from the line's code (empty for a code that is
// none of the four) and the line's parameters joined by ",". A missing or
// unreadable file gives no rows.
void LoadMacroRows(ui::Window& window, const std::string& folder);

// The recordings of the data folder, without their ".l", as the replay
// panel's choices; the first one selected.
void FillRecordingChoices(ui::Window& window, const std::string& data_root);

// Writes the rows as the enciphered script file of `folder` (one line per
// row of one of the four kinds, its code and its parameters; rows of any
// other kind are left out), replacing it atomically. A failed write leaves the earlier file as it was and says why.
IoResult SaveMacro(ui::Window& window, const std::string& folder);

}  // namespace lansuo::editor
