#include "ui/win32/win32_painted_controls.h"

// After windows.h.
#include <uxtheme.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/text_grid.h"
#include "ui/win32/win32_window.h"

namespace lansuo::ui {
namespace {

using Control = Win32Window::Control;

// The characters of a text, a surrogate pair as one.
std::u32string Characters(const std::wstring& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1])) {
      out.push_back(0x10000 + ((char32_t{text[i]} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// A character as the UTF-16 that TextOutW takes.
std::wstring Utf16Of(char32_t c) {
  if (c < 0x10000) return std::wstring(1, static_cast<wchar_t>(c));
  c -= 0x10000;
  return {static_cast<wchar_t>(0xD800 + (c >> 10)), static_cast<wchar_t>(0xDC00 + (c & 0x3FF))};
}

// How many pixels `text` inks in `font`, drawn black on white.
int InkOf(HFONT font, const wchar_t* text) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 24);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
  HGDIOBJ old_font = SelectObject(dc, font);
  RECT all = {0, 0, 64, 24};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, 2, 2, text, lstrlenW(text));
  int ink = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 64; ++x) ink += GetRValue(GetPixel(dc, x, y)) < 128;
  }
  SelectObject(dc, old_font);
  SelectObject(dc, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return ink;
}

// Whether the system draws the bold face heavier than the plain one. A face
// without a bold style of its own is emboldened by Windows, but not always
// by Wine: there the bold text is struck twice, a pixel apart, which is how
// emboldening widens each character by one pixel.
bool BoldNeedsSecondStrike() {
  static const bool needs = [] {
    const wchar_t* sample = L"宏选择";
    return InkOf(UiFont(true), sample) * 10 < InkOf(UiFont(false), sample) * 12;
  }();
  return needs;
}

void PaintGridText(HDC dc, const std::u32string& text, const TextGrid& grid, int width,
                   int height) {
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int baseline = static_cast<int>(GridBaseline(grid, metrics.tmAscent, metrics.tmDescent));
  SetTextAlign(dc, TA_LEFT | TA_BASELINE);
  for (const GridCharacter& at : LayOutGridText(grid, text, width, height)) {
    const std::wstring c = Utf16Of(at.c);
    const int y = at.top + baseline;
    TextOutW(dc, at.x, y, c.data(), static_cast<int>(c.size()));
    if (grid.bold && BoldNeedsSecondStrike()) {
      TextOutW(dc, at.x + 1, y, c.data(), static_cast<int>(c.size()));
    }
  }
}

}  // namespace

// Labels paint themselves: a transparent one over whatever lies below it,
// both in their colour on the text grid.
LRESULT CALLBACK LabelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                           DWORD_PTR data) {
  auto* control = reinterpret_cast<Control*>(data);
  switch (message) {
    case WM_SETTEXT: {
      // The static control would paint the new text its own way at once.
      LRESULT result = DefWindowProcW(hwnd, message, wparam, lparam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return result;
    }
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      RECT client;
      GetClientRect(hwnd, &client);
      const bool transparent = control->kind == ControlKind::kTransparentLabel;
      if (transparent) {
        DrawThemeParentBackground(hwnd, dc, &client);
      } else {
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
      }
      HGDIOBJ old_font = SelectObject(dc, UiFont(transparent));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, IsWindowEnabled(hwnd) ? control->colour : GetSysColor(COLOR_GRAYTEXT));
      const std::wstring text = WindowText(hwnd);
      const std::u32string characters = Characters(text);
      const TextGrid& grid = GridOf(control->kind);
      if (!PaintsOnGrid(grid, characters)) {
        DrawTextW(dc, text.c_str(), -1, &client, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
      } else {
        PaintGridText(dc, characters, grid, client.right, client.bottom);
      }
      SelectObject(dc, old_font);
      EndPaint(hwnd, &paint);
      return 0;
    }
    default:
      return DefSubclassProc(hwnd, message, wparam, lparam);
  }
}

// A picture box shows its picture in the middle, scaled down to fit when it
// is larger than the box; the left button released over it while enabled
// is raised.
LRESULT CALLBACK PictureProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                             DWORD_PTR data) {
  auto* control = reinterpret_cast<Control*>(data);
  switch (message) {
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONUP:
      if (IsWindowEnabled(hwnd)) control->window->Raise({EventType::kPictureReleased, control->name});
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
      const int pw = control->picture_width, ph = control->picture_height;
      if (pw > 0 && ph > 0 && client.right > 0 && client.bottom > 0) {
        int w = pw, h = ph;
        if (pw > client.right || ph > client.bottom) {
          const double scale = std::min(static_cast<double>(client.right) / pw,
                                        static_cast<double>(client.bottom) / ph);
          w = std::max(1, static_cast<int>(pw * scale));
          h = std::max(1, static_cast<int>(ph * scale));
        }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = pw;
        info.bmiHeader.biHeight = -ph;  // rows from the top
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchDIBits(dc, (client.right - w) / 2, (client.bottom - h) / 2, w, h, 0, 0, pw, ph,
                      control->pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
      }
      EndPaint(hwnd, &paint);
      return 0;
    }
    default:
      return DefSubclassProc(hwnd, message, wparam, lparam);
  }
}

}  // namespace lansuo::ui
