#include "exec/key_mouse.h"

#include <cmath>
#include <limits>

#include "base/virtual_keys.h"

namespace lansuo {
namespace {

struct KeyEntry {
  uint8_t vk;
  uint16_t scan;  // bit 0x80: an extended key
};

// Keys whose scan code is fixed rather than asked of the platform: the
// side-specific modifiers (sent as their generic codes) with the scan code of
// their side, the navigation keys as extended keys.
constexpr KeyEntry kKeyTable[] = {
    {kVkLeftShift, 0x2A},     {kVkRightShift, 0x36},   {kVkLeftCtrl, 0x1D},
    {kVkRightCtrl, 0x9D},     {kVkLeftAlt, 0x38},      {kVkRightAlt, 0xB8},
    {kVkNumLock, 0xC5},       {kVkHome, 0xC7},         {kVkUp, 0xC8},
    {kVkPageUp, 0xC9},        {kVkLeft, 0xCB},         {kVkRight, 0xCD},
    {kVkEnd, 0xCF},           {kVkDown, 0xD0},         {kVkPageDown, 0xD1},
    {kVkInsert, 0xD2},        {kVkDelete, 0xD3},       {kVkLeftWindows, 0xDB},
    {kVkRightWindows, 0xDC},  {kVkApplications, 0xDD}, {kVkReserved, 0xDE},
    {kVkDivide, 0xB5},
};

const KeyEntry* FindKey(uint8_t v) {
  for (const KeyEntry& e : kKeyTable) {
    if (e.vk == v) return &e;
  }
  return nullptr;
}

bool KeyInRange(int32_t vk) { return vk >= 1 && vk <= 256; }

// The record of a key as KeyDown / KeyUp send it; `vk` is taken modulo 256.
InputRecord KeyInput(int32_t vk, bool up, InputSink& sink) {
  uint8_t v = static_cast<uint8_t>(static_cast<uint32_t>(vk) % 256);
  const auto code = static_cast<uint16_t>(GenericModifier(v));
  uint16_t scan;
  if (const KeyEntry* e = FindKey(v)) {
    scan = e->scan;
  } else {
    scan = sink.ScanCode(v);
  }
  uint32_t flags = 0;
  if (scan & 0x80) {
    scan = static_cast<uint16_t>(scan & ~0x80u);
    flags |= kKeyExtended;
  }
  if (up) flags |= kKeyUp;
  InputRecord record{};
  record.type = kInputKeyboard;
  record.key = {};
  record.key.vk = code;
  record.key.scan = scan;
  record.key.flags = flags;
  return record;
}

// The absolute coordinate of pixel `pixel` on an axis of `extent` pixels:
// ceil(pixel * 65535 / (extent - 1)) in double precision, saturated to the
// 32-bit range (a screen of one pixel, or none, divides by 0 or less).
int32_t AbsoluteCoordinate(int64_t pixel, int32_t extent) {
  double value = std::ceil(static_cast<double>(pixel) * 65535.0 / (static_cast<double>(extent) - 1.0));
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(value);
}

}  // namespace

KeyMouse::KeyMouse(InputSink& sink, Screen& screen, Pacer& pacer, RandomSource& random,
                   PictureSearch& search)
    : sink_(sink), screen_(screen), pacer_(pacer), random_(random), search_(search) {}

void KeyMouse::Send(const InputRecord& record) {
  if (pacer_.StopRequested()) return;
  sink_.Send(record);
  pacer_.RecordSent();
}

bool KeyMouse::Hold(int32_t base_ms) {
  int64_t ms = static_cast<int64_t>(base_ms) + random_.Between(0, kHoldSpreadMs);
  return pacer_.Pause(ms);
}

void KeyMouse::SendKey(int32_t vk, bool up) {
  if (pacer_.StopRequested()) return;
  Send(KeyInput(vk, up, sink_));
}

void KeyMouse::KeyDown(int32_t vk) {
  if (KeyInRange(vk)) SendKey(vk, false);
}

void KeyMouse::KeyUp(int32_t vk) {
  if (KeyInRange(vk)) SendKey(vk, true);
}

void KeyMouse::KeyPress(int32_t vk) {
  if (!KeyInRange(vk)) return;
  SendKey(vk, false);
  if (!Hold(kKeyHoldMs)) return;
  SendKey(vk, true);
}

void KeyMouse::MoveTo(int32_t x, int32_t y) {
  moved_ = true;
  aim_x_ = x;
  aim_y_ = y;
  last_x_ = x;
  last_y_ = y;
  if (pacer_.StopRequested()) return;
  const ScreenSize screen = screen_.GetDisplaySize();
  const ScreenRect desktop = screen_.GetVirtualDesktop();
  if (desktop == ScreenRect{0, 0, screen.width, screen.height}) {
    // One monitor: scaled over the primary screen, as every system takes it.
    SendMouse(AbsoluteCoordinate(x, screen.width), AbsoluteCoordinate(y, screen.height), 0,
              kMouseMove | kMouseAbsolute);
    return;
  }
  SendMouse(AbsoluteCoordinate(int64_t{x} - desktop.left, desktop.width),
            AbsoluteCoordinate(int64_t{y} - desktop.top, desktop.height), 0,
            kMouseMove | kMouseAbsolute | kMouseVirtualDesk);
}

void KeyMouse::SendMouse(int32_t dx, int32_t dy, int32_t wheel, uint32_t flags) {
  if (pacer_.StopRequested()) return;
  InputRecord record{};
  record.type = kInputMouse;
  record.mouse = {};
  record.mouse.dx = dx;
  record.mouse.dy = dy;
  record.mouse.wheel = wheel;
  record.mouse.flags = flags;
  record.mouse.time = static_cast<uint32_t>(pacer_.clock().UptimeMs());
  Send(record);
}

// Without the move flag the platform leaves the pointer where it is; the
// last point only goes along in the record.
void KeyMouse::SendButton(uint32_t flags) { SendMouse(last_x_, last_y_, 0, flags); }

void KeyMouse::Aim() {
  if (!shaper_ || shaper_->timing().jitter_pixels <= 0 || !moved_) return;
  const auto [dx, dy] = shaper_->PressOffset();
  const int32_t x = aim_x_;
  const int32_t y = aim_y_;
  auto shifted = [](int32_t value, int32_t by) {
    const int64_t sum = int64_t{value} + by;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
  };
  MoveTo(shifted(x, dx), shifted(y, dy));
  aim_x_ = x;
  aim_y_ = y;
}

void KeyMouse::Click(uint32_t down, uint32_t up) {
  SendButton(down);
  if (!Hold(kClickHoldMs)) return;
  SendButton(up);
}

void KeyMouse::RightDown() {
  Aim();
  SendButton(kMouseRightDown);
}
void KeyMouse::RightUp() { SendButton(kMouseRightUp); }
void KeyMouse::RightClick() {
  Aim();
  Click(kMouseRightDown, kMouseRightUp);
}

void KeyMouse::LeftDown() {
  Aim();
  SendButton(kMouseLeftDown);
}
void KeyMouse::LeftUp() { SendButton(kMouseLeftUp); }
void KeyMouse::LeftClick() {
  Aim();
  Click(kMouseLeftDown, kMouseLeftUp);
}

void KeyMouse::LeftDoubleClick() {
  Aim();  // both clicks at one point, or they are no double click
  for (int i = 0; i < 2; ++i) {
    Click(kMouseLeftDown, kMouseLeftUp);
    if (!Hold(kClickHoldMs)) return;
  }
}

void KeyMouse::WheelBackward() { SendMouse(0, 0, -kWheelNotch, kMouseWheel); }
void KeyMouse::WheelForward() { SendMouse(0, 0, kWheelNotch, kMouseWheel); }

PictureMatch KeyMouse::FindPicture(std::string_view picture, std::string_view screen,
                                   std::string_view colour_deviation, float accuracy,
                                   int32_t option) {
  return search_.Find(picture, screen, colour_deviation, accuracy, option, screen_picture_,
                      /*release_after_find=*/true, pacer_.stop_token());
}

}  // namespace lansuo
