#pragma once

#include <cstddef>
#include <cstdint>

namespace lansuo {

// The 28-byte input record that scripts are replayed as, on every platform:
// the layout of the Windows INPUT structure of 32-bit programs.
inline constexpr uint32_t kInputMouse = 0;
inline constexpr uint32_t kInputKeyboard = 1;

// Mouse flags.
inline constexpr uint32_t kMouseMove = 0x0001;
inline constexpr uint32_t kMouseLeftDown = 0x0002;
inline constexpr uint32_t kMouseLeftUp = 0x0004;
inline constexpr uint32_t kMouseRightDown = 0x0008;
inline constexpr uint32_t kMouseRightUp = 0x0010;
inline constexpr uint32_t kMouseMiddleDown = 0x0020;
inline constexpr uint32_t kMouseMiddleUp = 0x0040;
inline constexpr uint32_t kMouseXDown = 0x0080;  // the X button in `wheel`: 1 or 2
inline constexpr uint32_t kMouseXUp = 0x0100;
inline constexpr uint32_t kMouseWheel = 0x0800;
// With kMouseAbsolute: 0..65535 spans the whole virtual desktop (every
// monitor) rather than the primary screen.
inline constexpr uint32_t kMouseVirtualDesk = 0x4000;
inline constexpr uint32_t kMouseAbsolute = 0x8000;

// Keyboard flags.
inline constexpr uint32_t kKeyExtended = 0x0001;
inline constexpr uint32_t kKeyUp = 0x0002;

struct MouseRecord {
  int32_t dx;
  int32_t dy;
  int32_t wheel;
  uint32_t flags;
  uint32_t time;
  uint32_t extra;
};

struct KeyRecord {
  uint16_t vk;
  uint16_t scan;
  uint32_t flags;
  uint32_t time;
  uint32_t extra;
  uint32_t unused[2];
};

struct InputRecord {
  uint32_t type;
  union {
    MouseRecord mouse;
    KeyRecord key;
  };
};

static_assert(sizeof(InputRecord) == 28);
static_assert(offsetof(InputRecord, mouse) == 4);
static_assert(offsetof(InputRecord, mouse.dy) == 8);
static_assert(offsetof(InputRecord, mouse.wheel) == 12);
static_assert(offsetof(InputRecord, mouse.flags) == 16);
static_assert(offsetof(InputRecord, mouse.time) == 20);
static_assert(offsetof(InputRecord, mouse.extra) == 24);
static_assert(offsetof(InputRecord, key.scan) == 6);
static_assert(offsetof(InputRecord, key.flags) == 8);
static_assert(offsetof(InputRecord, key.time) == 12);
static_assert(offsetof(InputRecord, key.extra) == 16);

}  // namespace lansuo
