// The screen through GDI: the size of display device 0's current mode, the
// virtual desktop of every monitor, and captures copied into a bottom-up 24-bit DIB section, whose rows are the
// rows of the BMP file as they are. The size and the desktop are kept between
// calls and asked again after WM_DISPLAYCHANGE, which a hidden window of the
// screen's own message thread receives, so a pointer move asks nothing of the
// display driver.

#include <windows.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "imagesearch/bmp.h"
#include "platform/win32/message_thread.h"
#include "platform/win32/win32_platform.h"

namespace lansuo {
namespace {

// The largest capture, as a BMP file: a rectangle that needs more is refused.
constexpr uint64_t kLargestBmp = uint64_t{1} << 30;

// A hidden top-level window (a message-only one would miss the broadcast)
// that marks the kept layout stale when the display settings change.
class DisplayWatch {
 public:
  // Null when the thread or the window cannot be made: the layout is then
  // asked at every call.
  static std::unique_ptr<DisplayWatch> Start() {
    std::unique_ptr<DisplayWatch> watch(new DisplayWatch());
    watch->thread_ = win32::MessageThread::Start(nullptr);
    if (!watch->thread_) return nullptr;
    watch->thread_->Run([raw = watch.get()] { raw->window_ = raw->MakeWindow(); });
    if (!watch->window_) return nullptr;
    return watch;
  }

  ~DisplayWatch() {
    if (window_) thread_->Run([this] { DestroyWindow(window_); });
  }

  // Whether the settings changed since the last call; the first call says so.
  bool TakeChanged() { return changed_.exchange(false); }

 private:
  DisplayWatch() = default;

  HWND MakeWindow() {
    static const wchar_t kClass[] = L"LansuoDisplayWatch";
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = Procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClass;
    RegisterClassW(&window_class);  // fails harmlessly when already there
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, window_class.hInstance, nullptr);
    if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&changed_));
    return window;
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_DISPLAYCHANGE) {
      auto* changed = reinterpret_cast<std::atomic<bool>*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      if (changed) changed->store(true);
    }
    return DefWindowProcW(window, message, w, l);
  }

  std::atomic<bool> changed_{true};
  std::unique_ptr<win32::MessageThread> thread_;
  HWND window_ = nullptr;
};

class Win32Screen : public Screen {
 public:
  Win32Screen() : watch_(DisplayWatch::Start()) {}

  ScreenSize GetDisplaySize() override { return Layout().size; }

  // The rectangle around every monitor; a desktop that is the primary screen
  // alone is the primary display, as GetDisplaySize tells it.
  ScreenRect GetVirtualDesktop() override { return Layout().desktop; }

  std::string CaptureScreen(int32_t width, int32_t height) override {
    return CaptureAt(0, 0, width, height);
  }

  DesktopCapture CaptureDesktop() override {
    const ScreenRect rect = GetVirtualDesktop();
    return {CaptureAt(rect.left, rect.top, rect.width, rect.height), rect};
  }

  std::string CaptureRectangle(int32_t x, int32_t y, int32_t width, int32_t height) override {
    if (width < 1 || height < 1) return {};
    return CaptureAt(x, y, width, height);
  }

 private:
  struct DisplayLayout {
    ScreenSize size;
    ScreenRect desktop;
  };

  // The layout kept, asked again once the watch has seen a change (always,
  // without a watch).
  DisplayLayout Layout() {
    std::lock_guard lock(mutex_);
    if (!watch_ || watch_->TakeChanged()) layout_ = ReadLayout();
    return layout_;
  }

  static DisplayLayout ReadLayout() {
    DisplayLayout layout;
    layout.size = ReadDisplaySize();
    const ScreenRect desktop{GetSystemMetrics(SM_XVIRTUALSCREEN),
                             GetSystemMetrics(SM_YVIRTUALSCREEN),
                             GetSystemMetrics(SM_CXVIRTUALSCREEN),
                             GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    if (desktop.width <= 0 || desktop.height <= 0 ||
        desktop == ScreenRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}) {
      layout.desktop = {0, 0, layout.size.width, layout.size.height};
    } else {
      layout.desktop = desktop;
    }
    return layout;
  }

  static ScreenSize ReadDisplaySize() {
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    if (!EnumDisplayDevicesW(nullptr, 0, &device, EDD_GET_DEVICE_INTERFACE_NAME)) return {};
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode)) return {};
    return {static_cast<int32_t>(mode.dmPelsWidth), static_cast<int32_t>(mode.dmPelsHeight)};
  }

  // The rectangle of `width` by `height` pixels from the screen point
  // (left, top). Always a whole file of the size asked for; what the platform
  // could not copy stays black.
  static std::string CaptureAt(int32_t left, int32_t top, int32_t width, int32_t height) {
    std::string bmp = BlankBmp24(width, height, kLargestBmp);
    if (bmp.empty()) return bmp;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // positive: bottom-up, as in the file
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;

    HDC screen = GetDC(nullptr);
    if (!screen) return bmp;
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP section =
        memory ? CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (section && bits) {
      HGDIOBJ old = SelectObject(memory, section);
      if (BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY)) {
        GdiFlush();
        // A DIB section's rows are padded to 4 bytes, as the file's are.
        std::memcpy(bmp.data() + kBmp24HeaderBytes, bits, bmp.size() - kBmp24HeaderBytes);
      }
      SelectObject(memory, old);
    }
    if (section) DeleteObject(section);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return bmp;
  }

  std::unique_ptr<DisplayWatch> watch_;
  std::mutex mutex_;
  DisplayLayout layout_;
};

}  // namespace

std::unique_ptr<Screen> OpenWin32Screen(std::string* /*error*/) {
  return std::make_unique<Win32Screen>();
}

}  // namespace lansuo
