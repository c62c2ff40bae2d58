#pragma once

#include <string>

#include "exec/picture_search.h"
#include "platform/screen.h"
#include "ui/toolkit.h"

namespace lansuo::editor {

// The macro editor: a modal window over the main window that composes a
// macro from its four kinds of commands and saves it as the macro folder's
// script file. Its handlers use only the toolkit's operations.
class MacroEditorWindow {
 public:
  // `screen` and `search` serve the find-image panel's test button.
  MacroEditorWindow(ui::Toolkit& toolkit, Screen& screen, PictureSearch& search,
                    std::string data_root);

  // Opens the editor, modal over `owner`, on the macro `macro_name` (its
  // folder's name), or on a new macro when the name is empty; returns when
  // the editor has closed. A name that is not a plain name opens nothing.
  void Open(ui::Window* owner, const std::string& macro_name);

  // The macro folder of the last opening; it keeps its value after the
  // window has closed.
  const std::string& folder() const { return folder_; }

 private:
  void Handle(ui::Window& window, const ui::Event& event);
  // The creation handler: the folder of the macro, its rows, the recordings.
  void OpenEditor(ui::Window& window);
  void OnClicked(ui::Window& window, const std::string& control);
  void OnTextChanged(ui::Window& window, const std::string& control, const std::string& text);
  void ShowPanel(ui::Window& window, const std::string& kind);
  void ShowRowSettings(ui::Window& window, int row);
  void AddCommand(ui::Window& window, bool insert, const std::string& kind,
                  const std::string& params);
  void AddReplay(ui::Window& window, bool insert);
  void AddFindImage(ui::Window& window, bool insert);
  void SaveAndExit(ui::Window& window);

  ui::Toolkit& toolkit_;
  Screen& screen_;
  PictureSearch& search_;
  std::string data_root_;
  std::string macro_name_;
  std::string folder_;
};

}  // namespace lansuo::editor
