// The screen through GDI: the size of display device 0's current mode, the
// virtual desktop of every monitor, and captures copied into a bottom-up 24-bit DIB section, whose rows are the
// rows of the BMP file as they are.

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "imagesearch/bmp.h"
#include "platform/win32/win32_platform.h"

namespace lansuo {
namespace {

// The largest capture, as a BMP file: a rectangle that needs more is refused.
constexpr uint64_t kLargestBmp = uint64_t{1} << 30;

class Win32Screen : public Screen {
 public:
  ScreenSize GetDisplaySize() override {
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    if (!EnumDisplayDevicesW(nullptr, 0, &device, EDD_GET_DEVICE_INTERFACE_NAME)) return {};
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode)) return {};
    return {static_cast<int32_t>(mode.dmPelsWidth), static_cast<int32_t>(mode.dmPelsHeight)};
  }

  std::string CaptureScreen(int32_t width, int32_t height) override {
    return CaptureAt(0, 0, width, height);
  }

  // The rectangle around every monitor; a desktop that is the primary screen
  // alone is the primary display, as GetDisplaySize tells it.
  ScreenRect GetVirtualDesktop() override {
    const ScreenRect desktop{GetSystemMetrics(SM_XVIRTUALSCREEN),
                             GetSystemMetrics(SM_YVIRTUALSCREEN),
                             GetSystemMetrics(SM_CXVIRTUALSCREEN),
                             GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    if (desktop.width <= 0 || desktop.height <= 0 ||
        desktop == ScreenRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}) {
      const ScreenSize size = GetDisplaySize();
      return {0, 0, size.width, size.height};
    }
    return desktop;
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
};

}  // namespace

std::unique_ptr<Screen> OpenWin32Screen(std::string* /*error*/) {
  return std::make_unique<Win32Screen>();
}

}  // namespace lansuo
