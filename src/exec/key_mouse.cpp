#include "exec/key_mouse.h"

#include <cmath>
#include <limits>

namespace lansuo {
namespace {

struct KeyEntry {
  uint8_t vk;
  uint16_t code;  // the code sent
  uint16_t scan;  // bit 0x80: an extended key
};

// Keys whose code or scan code is fixed rather than asked of the platform:
// the side-specific modifiers go out as their generic codes with the scan
// code of their side, the navigation keys as extended keys.
constexpr KeyEntry kKeyTable[] = {
    {160, 16, 0x2A},  {161, 16, 0x36},  {162, 17, 0x1D},  {163, 17, 0x9D},
    {164, 18, 0x38},  {165, 18, 0xB8},  {144, 144, 0xC5}, {36, 36, 0xC7},
    {38, 38, 0xC8},   {33, 33, 0xC9},   {37, 37, 0xCB},   {39, 39, 0xCD},
    {35, 35, 0xCF},   {40, 40, 0xD0},   {34, 34, 0xD1},   {45, 45, 0xD2},
    {46, 46, 0xD3},   {91, 91, 0xDB},   {92, 92, 0xDC},   {93, 93, 0xDD},
    {94, 94, 0xDE},   {111, 111, 0xB5},
};

const KeyEntry* FindKey(uint8_t v) {
  for (const KeyEntry& e : kKeyTable) {
    if (e.vk == v) return &e;
  }
  return nullptr;
}

bool KeyInRange(int32_t vk) { return vk >= 1 && vk <= 256; }

}  // namespace

KeyMouse::KeyMouse(InputSink& sink, Pacer& pacer, RandomSource& random, PictureSearch& search)
    : sink_(sink), pacer_(pacer), random_(random), search_(search) {}

InputRecord KeyMouse::KeyRecord(int32_t vk, bool up, InputSink& sink) {
  uint8_t v = static_cast<uint8_t>(static_cast<uint32_t>(vk) % 256);
  uint16_t code = v;
  uint16_t scan;
  if (const KeyEntry* e = FindKey(v)) {
    code = e->code;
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

int32_t KeyMouse::AbsoluteCoordinate(int32_t pixel, int32_t extent) {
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

void KeyMouse::Send(const InputRecord& record) {
  if (pacer_.StopRequested()) return;
  sink_.Send(record);
}

bool KeyMouse::Hold(int32_t base_ms) {
  int64_t ms = static_cast<int64_t>(base_ms) + random_.Between(0, hold_spread_);
  return pacer_.Pause(ms);
}

void KeyMouse::SendKey(int32_t vk, bool up) {
  if (pacer_.StopRequested()) return;
  Send(KeyRecord(vk, up, sink_));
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
  if (!Hold(key_hold_)) return;
  SendKey(vk, true);
}

void KeyMouse::MoveTo(int32_t x, int32_t y) {
  last_x_ = x;
  last_y_ = y;
  if (pacer_.StopRequested()) return;
  ScreenSize screen = sink_.PrimaryScreenSize();
  InputRecord record{};
  record.type = kInputMouse;
  record.mouse = {};
  record.mouse.dx = AbsoluteCoordinate(x, screen.width);
  record.mouse.dy = AbsoluteCoordinate(y, screen.height);
  record.mouse.flags = kMouseMove | kMouseAbsolute;
  record.mouse.time = static_cast<uint32_t>(pacer_.clock().UptimeMs());
  Send(record);
}

void KeyMouse::SendButton(uint32_t flags) {
  if (pacer_.StopRequested()) return;
  InputRecord record{};
  record.type = kInputMouse;
  record.mouse = {};
  // Without the move flag the platform leaves the pointer where it is; the
  // last point only goes along in the record.
  record.mouse.dx = last_x_;
  record.mouse.dy = last_y_;
  record.mouse.flags = flags;
  record.mouse.time = static_cast<uint32_t>(pacer_.clock().UptimeMs());
  Send(record);
}

void KeyMouse::SendWheel(int32_t delta) {
  if (pacer_.StopRequested()) return;
  InputRecord record{};
  record.type = kInputMouse;
  record.mouse = {};
  record.mouse.wheel = delta;
  record.mouse.flags = kMouseWheel;
  record.mouse.time = static_cast<uint32_t>(pacer_.clock().UptimeMs());
  Send(record);
}

void KeyMouse::RightDown() { SendButton(kMouseRightDown); }
void KeyMouse::RightUp() { SendButton(kMouseRightUp); }

void KeyMouse::RightClick() {
  RightDown();
  if (!Hold(click_hold_)) return;
  RightUp();
}

void KeyMouse::LeftDown() { SendButton(kMouseLeftDown); }
void KeyMouse::LeftUp() { SendButton(kMouseLeftUp); }

void KeyMouse::LeftClick() {
  LeftDown();
  if (!Hold(click_hold_)) return;
  LeftUp();
}

void KeyMouse::LeftDoubleClick() {
  for (int i = 0; i < 2; ++i) {
    LeftClick();
    if (!Hold(click_hold_)) return;
  }
}

void KeyMouse::WheelBackward() { SendWheel(-kWheelNotch); }
void KeyMouse::WheelForward() { SendWheel(kWheelNotch); }

PictureMatch KeyMouse::FindPicture(std::string_view picture, std::string_view screen,
                                   std::string_view colour_deviation, float accuracy,
                                   int32_t option) {
  return search_.Find(picture, screen, colour_deviation, accuracy, option, screen_picture_,
                      release_after_find_, pacer_.stop_token());
}

}  // namespace lansuo
