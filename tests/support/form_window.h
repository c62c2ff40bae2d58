#pragma once

// A window of the program on the test's X desktop, known by the client size
// its form declares; clicks land on its controls where the form puts them.
#include <chrono>
#include <cstdlib>
#include <string>

#include "support/form_places.h"
#include "support/wait.h"
#include "ui/form.h"
// Last: Xlib's macros would break the headers above.
#include "support/desktop.h"

namespace lansuo::testing {

class FormWindow {
 public:
  FormWindow(Desktop& desktop, const ui::FormSpec& form) : desktop_(desktop), form_(form) {}

  // The window as the desktop shows it now; 0 while it is not shown.
  Window Shown() { return Find().window; }
  // Waits for the window and keeps where its client area shows.
  bool Appears(std::chrono::milliseconds limit) {
    if (!WaitFor([&] { return Shown() != 0; }, limit)) return false;
    shown_ = Find();
    return shown_.window != 0;
  }
  // The window found by Appears.
  Window window() const { return shown_.window; }

  // Where a place of the client area shows on the screen.
  Place OnScreen(const Place& place) const { return place.MovedBy(shown_.x, shown_.y); }
  // Where a declared control shows on the screen.
  Place Control(const std::string& name) const { return OnScreen(DeclaredPlace(form_, name)); }
  void Click(const Place& place) {
    const Place at = OnScreen(place);
    desktop_.Click(at.CentreX(), at.CentreY());
  }
  void ClickControl(const std::string& name) { Click(DeclaredPlace(form_, name)); }
  void ClickTab(const std::string& tab, int page) { Click(TabHeaderPlace(form_, tab, page)); }
  // Whether a declared control shows pixels of this colour (each channel
  // within 40), as the text of a label does.
  bool ShowsColour(const std::string& name, int red, int green, int blue) {
    const Place at = Control(name);
    return desktop_.CountPixels(at.x, at.y, at.width, at.height, [&](int r, int g, int b) {
      return std::abs(r - red) < 40 && std::abs(g - green) < 40 && std::abs(b - blue) < 40;
    }) > 0;
  }
  // Ticks row 0 of a check list.
  void TickFirstRow(const std::string& list) { Click(FirstRowCheckBox(DeclaredPlace(form_, list))); }

 private:
  Desktop::Shown Find() { return desktop_.TopLevel(ClientWidth(form_), ClientHeight(form_)); }

  Desktop& desktop_;
  const ui::FormSpec& form_;
  Desktop::Shown shown_;
};

}  // namespace lansuo::testing
