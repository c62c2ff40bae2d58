/*
 * Keeps the editor's command list and the macro script file in step. The kKinds table maps each
 * shown kind name to its line code in both directions. LoadMacroRows reads the file, splits it
 * into lines and appends one UTF-8 row per line. SaveMacro turns each known row back into a GBK
 * line and writes the result. Row edits write the number column as the row index plus one.
 */
#include "editor/command_list.h"

#include <string_view>
#include <utility>

#include "base/folders.h"
#include "base/text.h"
#include "editor/editor_form.h"
#include "script/line_codes.h"
#include "script/lines.h"
#include "script/script_file.h"

namespace lansuo::editor {
namespace {

// The four kinds of command and the line code each is written as.
struct Kind {
  const char* name;
  LineCode code;
};
constexpr Kind kKinds[] = {
    {kReplayKind, LineCode::kReplay},
    {kLoopKind, LineCode::kLoop},
    {kWaitKind, LineCode::kWait},
    {kFindKind, LineCode::kFindPicture},
};

// Linear search of kKinds. An unknown code gives an empty view, which LoadMacroRows shows as an
// empty kind name.
std::string_view KindOfCode(std::string_view code) {
  for (const Kind& kind : kKinds) {
    if (code == TextOf(kind.code)) return kind.name;
  }
  return {};
}

// The reverse of KindOfCode. It is empty for a name that is none of the four, so MacroPlaintext
// drops that row.
std::string_view CodeOfKind(std::string_view name) {
  for (const Kind& kind : kKinds) {
    if (name == kind.name) return TextOf(kind.code);
  }
  return {};
}

void SetRow(ui::Window& window, int row, const std::string& kind, const std::string& params) {
  // Row 0 is shown as "1".
  window.ListSetCell(kCommandList, row, kNumberColumn, std::to_string(row + 1));
  window.ListSetCell(kCommandList, row, kKindColumn, kind);
  window.ListSetCell(kCommandList, row, kParamsColumn, params);
}

// Needed after an insert or delete in the middle, because every row below shifts by one index.
void Renumber(ui::Window& window) {
  const int count = window.ListRowCount(kCommandList);
  for (int row = 0; row < count; ++row) {
    window.ListSetCell(kCommandList, row, kNumberColumn, std::to_string(row + 1));
  }
}

// The script plaintext (GBK) of the rows: one line per row of one of the
// four kinds, its code and its parameters; rows of any other kind are left
// out.
std::string MacroPlaintext(ui::Window& window) {
  std::vector<std::string> lines;
  const int count = window.ListRowCount(kCommandList);
  for (int row = 0; row < count; ++row) {
    const std::string_view code = CodeOfKind(window.ListGetCell(kCommandList, row, kKindColumn));
    if (code.empty()) continue;
    const std::string params = window.ListGetCell(kCommandList, row, kParamsColumn);
    // The whole parameter text goes in as one field, the reverse of the joining by kFieldSeparator
    // in LoadMacroRows.
    lines.push_back(JoinLine(code, {Utf8ToGbk(params)}));
  }
  return JoinLines(lines);
}

}  // namespace

void AppendCommandRow(ui::Window& window, const std::string& kind, const std::string& params) {
  // Inserting at -1 adds at the bottom, so the new row's own index gives its number and nothing
  // else needs renumbering.
  SetRow(window, window.ListInsertRow(kCommandList, -1), kind, params);
}

void InsertCommandRow(ui::Window& window, const std::string& kind, const std::string& params) {
  const int selected = window.SelectedRow(kCommandList);
  // With no selection (-1) the row goes in at 0; with row 2 selected it goes in at 3. The rows
  // below move down, hence Renumber.
  SetRow(window, window.ListInsertRow(kCommandList, selected + 1), kind, params);
  Renumber(window);
}

void DeleteCurrentRow(ui::Window& window) {
  window.ListDeleteRow(kCommandList, window.SelectedRow(kCommandList));
  Renumber(window);
  window.SetSelectedRow(kCommandList, -1);
}

void LoadMacroRows(ui::Window& window, const std::string& folder) {
  const std::string plaintext = ReadScriptFile(MacroScriptPath(folder));
  // Each parameter is joined back with kFieldSeparator, so a line with fields a and b shows as
  // "a", the separator, then "b".
  for (std::string_view text : SplitLines(plaintext)) {
    const ScriptLine line = SplitLine(text);
    std::string params;
    for (size_t i = 0; i < line.params.size(); ++i) {
      if (i > 0) params += kFieldSeparator;
      params += line.params[i];
    }
    // Split as bytes first, as the executor does: a GBK character's second
    // byte may be "|".
    AppendCommandRow(window, std::string(KindOfCode(line.code)), GbkToUtf8(params));
  }
}

void FillRecordingChoices(ui::Window& window, const std::string& data_root) {
  bool any = false;
  for (const std::string& file : ListScriptFiles(RecordingsFolder(data_root))) {
    // Drops the last two characters, the ".l" ending, so "a.l" is listed as "a".
    window.ComboAddItem(kReplayRecording, file.substr(0, file.size() - 2));
    any = true;
  }
  // Selects only when something was added, so an empty folder leaves the combo with no selection.
  if (any) window.SetSelectedItem(kReplayRecording, 0);
}

IoResult SaveMacro(ui::Window& window, const std::string& folder) {
  // The whole plaintext is built from the rows before anything is written.
  return WriteScriptFile(MacroScriptPath(folder), MacroPlaintext(window));
}

}  // namespace lansuo::editor
