#pragma once

#include <string>

namespace lansuo::app {

// What the main window's handlers share beyond the window's own controls.
struct AppState {
  std::string data_root;
  // The row ticked last in either list; the replay and the macro run take
  // their script from this row of their own list.
  int checked_row = 0;
  // The macro the editor opens; empty for a new one.
  std::string macro_being_edited;
};

}  // namespace lansuo::app
