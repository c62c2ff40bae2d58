#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lansuo::ui {

// The kinds of control a form is made of.
enum class ControlKind {
  kTab,               // tab control; `items` are the page titles
  kLabel,             // plain label
  kTransparentLabel,  // label without background, bold 9-point text in `colour`
  kEdit,              // one-line edit box
  kButton,
  kList,              // report-style list; `items` are the column headers, `widths` their widths
  kCheckList,         // the same with a check box in column 0 of every row
  kPicture,           // picture box showing picture bytes, scaled to fit
  kCombo,             // drop-down list; `items` are its first items
  kGroup,             // group box with a caption (`text`), a parent for other controls
  kCheckBox,
};

// Text colours are 0x00BBGGRR.
inline constexpr uint32_t kRed = 255;
inline constexpr uint32_t kDarkGreen = 32768;
inline constexpr uint32_t kBlue = 16711680;

struct ControlSpec {
  std::string name = {};
  ControlKind kind = ControlKind::kLabel;
  // The control it lies on: "" for the window's client area, a tab control
  // (with `page`), or a group box. Positions are relative to the parent.
  std::string parent = {};
  int page = -1;
  int x = 0, y = 0, width = 0, height = 0;
  std::string text = {};
  uint32_t colour = 0;
  bool visible = true;
  bool digits_only = false;  // edit boxes: only 0-9 and "-" can be typed
  std::vector<std::string> items = {};
  std::vector<int> widths = {};
};

struct MenuSpec {
  std::string name = {};
  std::vector<std::string> items = {};
};

// The frame the forms were laid out for. A declared size is the outer size:
// a 3-pixel frame all round and a 26-pixel title bar; what is left is the
// client area, whatever the toolkit's own frame is.
inline constexpr int kFrameWidth = 3;
inline constexpr int kTitleHeight = 26;
// A tab control's bar: its pages start below it, and the children of a page
// are placed relative to the whole tab control, bar included.
inline constexpr int kTabBarHeight = 22;

// A window declared once as data; every toolkit builds it the same way.
struct FormSpec {
  std::string name;
  std::string title;
  int x = -1, y = -1;  // -1: placed by the toolkit
  int width = 0, height = 0;  // outer size
  std::vector<ControlSpec> controls = {};
  std::vector<MenuSpec> menus = {};
};

inline int ClientWidth(const FormSpec& form) { return form.width - 2 * kFrameWidth; }
inline int ClientHeight(const FormSpec& form) { return form.height - kTitleHeight - kFrameWidth; }

}  // namespace lansuo::ui
