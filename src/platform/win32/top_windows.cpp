// Top-level windows on Windows: WindowFromPoint and GetAncestor for the one
// under a point, EnumWindows (top first) for one of a class and title.

#include <windows.h>

#include <string>

#include "base/text.h"
#include "platform/win32/win32_platform.h"

namespace lansuo {
namespace {

// Length is the count a Get...W call returned, which is 0 when the call fails or the text is
// empty, so both give an empty string; the cast to char16_t works because wchar_t is 16 bits on
// Windows.
std::string Utf8Of(const wchar_t* text, int length) {
  if (length <= 0) return {};
  return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text),
                                         static_cast<size_t>(length)));
}

TopWindow Describe(HWND window) {
  TopWindow top;
  wchar_t text[512];
  // One buffer serves both calls, class name first and then title; each call stops at 511
  // characters plus the terminator, so a longer title comes back cut.
  top.class_name = Utf8Of(text, GetClassNameW(window, text, 512));
  top.title = Utf8Of(text, GetWindowTextW(window, text, 512));
  RECT rect{};
  // When GetWindowRect fails, the position and size keep TopWindow's defaults. For example, left
  // 100 and right 900 give a width of 800.
  if (GetWindowRect(window, &rect)) {
    top.x = rect.left;
    top.y = rect.top;
    top.width = rect.right - rect.left;
    top.height = rect.bottom - rect.top;
  }
  return top;
}

struct Search {
  std::string_view class_name;
  std::string_view title;
  std::optional<TopWindow> found;
};

// Returning TRUE lets EnumWindows go on to the next window, and FALSE stops it at the first
// visible window whose class and title both match exactly.
BOOL CALLBACK Visit(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  if (!IsWindowVisible(window)) return TRUE;
  TopWindow top = Describe(window);
  if (top.class_name != search->class_name || top.title != search->title) return TRUE;
  search->found = std::move(top);
  return FALSE;
}

class Win32TopWindows : public TopWindows {
 public:
  std::optional<TopWindow> At(int32_t x, int32_t y) override {
    HWND window = WindowFromPoint(POINT{x, y});
    if (!window) return std::nullopt;
    // A point over a child control names that control, so GA_ROOT climbs to its top-level window;
    // the control itself is used if there is none.
    HWND top = GetAncestor(window, GA_ROOT);
    return Describe(top ? top : window);
  }

  std::optional<TopWindow> Find(std::string_view class_name, std::string_view title) override {
    Search search{class_name, title, std::nullopt};
    // The result of EnumWindows is not checked: found stays empty when no window matched.
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
};

}  // namespace

// This never returns null and never writes to error.
std::unique_ptr<TopWindows> OpenWin32TopWindows(std::string* /*error*/) {
  return std::make_unique<Win32TopWindows>();
}

}  // namespace lansuo
