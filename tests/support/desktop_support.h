#pragma once

// What the Windows desktop tests share: input from outside through xdotool,
// and a window of known pixels.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "imagesearch/bmp.h"
#include "platform/win32/win32_platform.h"
#include "support/child_process.h"
#include "support/wait.h"

namespace lansuo::testing {

// The words of an xdotool command line: split at spaces, "a b" one word.
inline std::vector<std::string> XdotoolWords(const std::wstring& line) {
  std::vector<std::string> words;
  std::wstring word;
  bool quoted = false, any = false;
  for (wchar_t c : line + L" ") {
    if (c == L'"') {
      quoted = !quoted;
      any = true;
    } else if (c == L' ' && !quoted) {
      if (any) words.push_back(win32::Utf8Path(word));
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  return words;
}

// Starts xdotool with `arguments` on the X server below Wine. Wine runs the
// Linux program as it is but gives no handle to wait on: the caller waits
// for what the input does.
inline bool StartXdotool(const std::wstring& arguments) {
  ChildProcess xdotool("Z:\\usr\\bin\\xdotool", XdotoolWords(arguments),
                       {.creation_flags = 0});
  const bool started = xdotool.started();
  xdotool.Detach();
  return started;
}

// Presses `key` from outside. Keys go to the X window with the focus, so the
// virtual desktop's window is given it in the same command (the desktop of
// an earlier test program takes the focus along when it closes).
inline bool PressOnDesktop(const std::wstring& key) {
  return StartXdotool(L"search --name \"^lansuo-test - Wine desktop$\" windowfocus --sync key " +
                      key);
}

// The pixels `pixel(x, y)` (0x00RRGGBB) as a 24-bit BMP file, rows bottom
// first.
inline std::string PatternBmp(int width, int height, uint32_t (*pixel)(int x, int y)) {
  std::string bmp = BlankBmp24(width, height);
  if (bmp.empty()) return bmp;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      size_t at = kBmp24HeaderBytes +
                  static_cast<size_t>(height - 1 - y) * static_cast<size_t>(Bmp24Stride(width)) +
                  static_cast<size_t>(x) * 3;
      uint32_t rgb = pixel(x, y);
      bmp[at] = static_cast<char>(rgb & 0xFF);
      bmp[at + 1] = static_cast<char>(rgb >> 8 & 0xFF);
      bmp[at + 2] = static_cast<char>(rgb >> 16 & 0xFF);
    }
  }
  return bmp;
}

// The pixel (x, y) of a capture, counted from the top, as 0x00RRGGBB.
inline uint32_t CapturedAt(const std::string& bmp, int32_t width, int32_t height, int x, int y) {
  size_t row = static_cast<size_t>(height - 1 - y);
  size_t at = kBmp24HeaderBytes + row * static_cast<size_t>(Bmp24Stride(width)) +
              static_cast<size_t>(x) * 3;
  auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bmp[i])); };
  return byte(at + 2) << 16 | byte(at + 1) << 8 | byte(at);
}

// Whether the desktop, as the program's own capture sees it, shows the
// pixels `pixel(x, y)` at (left, top).
inline bool ShowsPattern(int left, int top, int width, int height,
                         uint32_t (*pixel)(int x, int y)) {
  auto screen = OpenWin32Screen(nullptr);
  if (!screen) return false;
  ScreenSize size = screen->GetDisplaySize();
  if (left < 0 || top < 0 || left + width > size.width || top + height > size.height) return false;
  std::string capture = screen->CaptureScreen(size.width, size.height);
  if (capture.size() < kBmp24HeaderBytes + static_cast<size_t>(size.height) *
                                               static_cast<size_t>(Bmp24Stride(size.width))) {
    return false;
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (CapturedAt(capture, size.width, size.height, left + x, top + y) != pixel(x, y)) {
        return false;
      }
    }
  }
  return true;
}

// A topmost window at (left, top) whose every pixel is `pixel(x, y)`
// (0x00RRGGBB), on a thread of its own with its message loop, for as long as
// the object lives.
class PatternWindow {
 public:
  using PixelFunction = uint32_t (*)(int x, int y);

  PatternWindow(int left, int top, int width, int height, PixelFunction pixel)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) pixels_[static_cast<size_t>(y) * width + x] = pixel(x, y);
    }
    thread_ = std::thread([this, left, top] { Loop(left, top); });
    using namespace std::chrono_literals;
    WaitFor([&] { return made_.load(); }, 20s);
  }
  ~PatternWindow() {
    while (!thread_id_ || !PostThreadMessageW(thread_id_, WM_QUIT, 0, 0)) Sleep(1);
    thread_.join();
  }
  PatternWindow(const PatternWindow&) = delete;
  PatternWindow& operator=(const PatternWindow&) = delete;

  // Whether the window was made (it shows once the desktop draws it).
  bool made() const { return window_ != nullptr; }

  // Puts the window's corner at (left, top), as its user drags it.
  void MoveTo(int left, int top) {
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // The screen points of the left presses the window has got.
  std::vector<POINT> Presses() {
    std::lock_guard lock(presses_mutex_);
    return presses_;
  }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<PatternWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_PAINT && self) {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof info.bmiHeader;
      info.bmiHeader.biWidth = self->width_;
      info.bmiHeader.biHeight = -self->height_;  // top-down
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(self->width_),
                        static_cast<DWORD>(self->height_), 0, 0, 0,
                        static_cast<UINT>(self->height_), self->pixels_.data(), &info,
                        DIB_RGB_COLORS);
      EndPaint(window, &paint);
      return 0;
    }
    if (message == WM_LBUTTONDOWN && self) {
      POINT point{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      ClientToScreen(window, &point);
      std::lock_guard lock(self->presses_mutex_);
      self->presses_.push_back(point);
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  void Loop(int left, int top) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = Proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"LansuoTestPattern";
    RegisterClassW(&window_class);  // fails harmlessly when already registered
    // The message queue exists before the thread says who it is, so the
    // WM_QUIT of the destructor is never lost.
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    thread_id_ = GetCurrentThreadId();
    window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, window_class.lpszClassName,
                              L"pattern", WS_POPUP | WS_VISIBLE, left, top, width_, height_,
                              nullptr, nullptr, window_class.hInstance, this);
    made_ = true;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    if (window_) DestroyWindow(window_);
  }

  int width_;
  int height_;
  std::vector<uint32_t> pixels_;
  std::atomic<DWORD> thread_id_{0};
  std::atomic<bool> made_{false};
  std::mutex presses_mutex_;
  std::vector<POINT> presses_;
  HWND window_ = nullptr;
  std::thread thread_;
};

}  // namespace lansuo::testing
