// Input through SendInput, one record per call. On 32-bit Windows the INPUT
// structure is the 28-byte input record itself and is passed as it is; on
// 64-bit Windows INPUT is wider and is filled field by field.

#include <windows.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "platform/input_record.h"
#include "platform/win32/mouse_hooks.h"
#include "platform/win32/win32_platform.h"

namespace lansuo {
namespace {

#if defined(_WIN64)
INPUT ToInput(const InputRecord& record) {
  INPUT input{};
  input.type = record.type;
  if (record.type == kInputKeyboard) {
    input.ki.wVk = record.key.vk;
    input.ki.wScan = record.key.scan;
    input.ki.dwFlags = record.key.flags;
    input.ki.time = record.key.time;
    input.ki.dwExtraInfo = record.key.extra;
  } else {
    input.mi.dx = record.mouse.dx;
    input.mi.dy = record.mouse.dy;
    input.mi.mouseData = static_cast<DWORD>(record.mouse.wheel);
    input.mi.dwFlags = record.mouse.flags;
    input.mi.time = record.mouse.time;
    input.mi.dwExtraInfo = record.mouse.extra;
  }
  return input;
}
#else
static_assert(sizeof(INPUT) == sizeof(InputRecord));
static_assert(offsetof(INPUT, mi) == offsetof(InputRecord, mouse));
static_assert(offsetof(INPUT, mi.dx) == offsetof(InputRecord, mouse.dx));
static_assert(offsetof(INPUT, mi.dy) == offsetof(InputRecord, mouse.dy));
static_assert(offsetof(INPUT, mi.mouseData) == offsetof(InputRecord, mouse.wheel));
static_assert(offsetof(INPUT, mi.dwFlags) == offsetof(InputRecord, mouse.flags));
static_assert(offsetof(INPUT, mi.time) == offsetof(InputRecord, mouse.time));
static_assert(offsetof(INPUT, mi.dwExtraInfo) == offsetof(InputRecord, mouse.extra));
static_assert(offsetof(INPUT, ki.wVk) == offsetof(InputRecord, key.vk));
static_assert(offsetof(INPUT, ki.wScan) == offsetof(InputRecord, key.scan));
static_assert(offsetof(INPUT, ki.dwFlags) == offsetof(InputRecord, key.flags));
static_assert(offsetof(INPUT, ki.time) == offsetof(InputRecord, key.time));
static_assert(offsetof(INPUT, ki.dwExtraInfo) == offsetof(InputRecord, key.extra));

INPUT ToInput(const InputRecord& record) {
  INPUT input;
  std::memcpy(&input, &record, sizeof input);
  return input;
}
#endif

class Win32InputSink : public InputSink {
 public:
  // The pauses between records are the run's clock's (SystemClock), which
  // keeps them to the millisecond itself.
  Win32InputSink() = default;

  void Send(const InputRecord& record) override {
    INPUT input = ToInput(record);
    if (input.type == INPUT_MOUSE) {
      PlaceBeforeMove(input.mi);
    } else if (input.type == INPUT_KEYBOARD) {
      FillScanCodeKey(input.ki);
    }
    SendInput(1, &input, sizeof input);
  }

  uint16_t ScanCode(uint8_t vk) override {
    return static_cast<uint16_t>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
  }

 private:
  // Wine (8.0) does not move the pointer for an absolute SendInput move while
  // a low-level mouse hook is installed; putting the pointer on the point
  // first works there. On Windows the move that follows lands on the same
  // point, so this is harmless.
  static void PlaceBeforeMove(const MOUSEINPUT& mouse) {
    const DWORD absolute_move = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    if ((mouse.dwFlags & absolute_move) != absolute_move ||
        win32::installed_mouse_hooks.load() == 0) {
      return;
    }
    // The primary screen, or with MOUSEEVENTF_VIRTUALDESK every monitor.
    const bool whole = (mouse.dwFlags & MOUSEEVENTF_VIRTUALDESK) != 0;
    int left = whole ? GetSystemMetrics(SM_XVIRTUALSCREEN) : 0;
    int top = whole ? GetSystemMetrics(SM_YVIRTUALSCREEN) : 0;
    int width = GetSystemMetrics(whole ? SM_CXVIRTUALSCREEN : SM_CXSCREEN);
    int height = GetSystemMetrics(whole ? SM_CYVIRTUALSCREEN : SM_CYSCREEN);
    if (width < 2 || height < 2) return;
    // The inverse of the scaling to 0..65535: ceil(x * 65535 / (width - 1)).
    auto pixel = [](LONG absolute, int size) {
      return static_cast<int>(std::floor(static_cast<double>(absolute) * (size - 1) / 65535.0));
    };
    SetCursorPos(left + pixel(mouse.dx, width), top + pixel(mouse.dy, height));
  }

  // A scan-code key with no virtual key: Wine reports it with virtual key 0
  // and makes no character of it, so the key is named as well. Windows
  // ignores wVk with KEYEVENTF_SCANCODE, so this is harmless there.
  static void FillScanCodeKey(KEYBDINPUT& key) {
    if (!(key.dwFlags & KEYEVENTF_SCANCODE) || key.wVk != 0) return;
    UINT scan = key.wScan;
    if (key.dwFlags & KEYEVENTF_EXTENDEDKEY) scan |= 0xE000;
    key.wVk = static_cast<WORD>(MapVirtualKeyW(scan, MAPVK_VSC_TO_VK_EX));
  }
};

}  // namespace

std::unique_ptr<InputSink> OpenWin32InputSink(std::string* /*error*/) {
  return std::make_unique<Win32InputSink>();
}

}  // namespace lansuo
