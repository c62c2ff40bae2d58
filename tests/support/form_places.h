#pragma once

// Where a form's controls lie in its window, read from the form's own
// declaration: the end-to-end tests click and read the running program at
// the places its forms declare, on every toolkit, so a control that moves in
// the form moves in the tests with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ui/form.h"

namespace lansuo::testing {

// A rectangle of a window's client area.
struct Place {
  int x = 0, y = 0, width = 0, height = 0;

  int CentreX() const { return x + width / 2; }
  int CentreY() const { return y + height / 2; }
  // The same rectangle moved by (dx, dy): from client to screen coordinates,
  // given where the client area shows.
  Place MovedBy(int dx, int dy) const { return {x + dx, y + dy, width, height}; }
};

// Where the declared control `name` lies in its window's client area: each
// place is relative to the control's parent (a tab control as a whole, bar
// included, or a group box), so the parents' places add up. A name the form
// does not declare fails the test.
inline Place DeclaredPlace(const ui::FormSpec& form, const std::string& name) {
  Place place;
  bool first = true;
  for (std::string at = name; !at.empty();) {
    auto control = std::find_if(form.controls.begin(), form.controls.end(),
                                [&](const ui::ControlSpec& c) { return c.name == at; });
    if (control == form.controls.end()) {
      ADD_FAILURE() << "no control " << at << " on " << form.name;
      return {};
    }
    if (first) {
      place.width = control->width;
      place.height = control->height;
      first = false;
    }
    place.x += control->x;
    place.y += control->y;
    at = control->parent;
  }
  return place;
}

// The header of page `page` in the bar of the tab control `tab`. The form
// declares the control and its titles, not the headers' widths: the Qt bar
// sizes each header to its title, a Chinese character 12 pixels wide in the
// test desktop's font, and pads it by 24 pixels.
inline Place TabHeaderPlace(const ui::FormSpec& form, const std::string& tab, int page) {
  constexpr int kCharacterWidth = 12, kPadding = 24;
  const Place bar = DeclaredPlace(form, tab);
  auto control = std::find_if(form.controls.begin(), form.controls.end(),
                              [&](const ui::ControlSpec& c) { return c.name == tab; });
  if (control == form.controls.end() || page < 0 ||
      page >= static_cast<int>(control->items.size())) {
    ADD_FAILURE() << "no page " << page << " in " << tab << " on " << form.name;
    return {};
  }
  auto width = [&](const std::string& title) {
    // Characters, not bytes: UTF-8 continuation bytes are not counted.
    int characters = 0;
    for (unsigned char c : title) characters += (c & 0xC0) != 0x80;
    return characters * kCharacterWidth + kPadding;
  };
  int x = bar.x;
  for (int i = 0; i < page; ++i) x += width(control->items[static_cast<size_t>(i)]);
  return {x, bar.y, width(control->items[static_cast<size_t>(page)]), ui::kTabBarHeight};
}

// Where a click ticks row 0 of a check list declared at `list`: the check
// box at the left of the row under the list's header row (the Qt list's
// heights, which the form does not declare).
inline Place FirstRowCheckBox(const Place& list) { return {list.x + 4, list.y + 26, 12, 3}; }

}  // namespace lansuo::testing
