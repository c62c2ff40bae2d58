#include "platform/us_scan_codes.h"

#include <array>

#include "base/virtual_keys.h"

namespace lansuo {
namespace {

struct Entry {
  uint8_t vk;
  uint8_t scan;
};

constexpr Entry kUsKeys[] = {
    {kVkCancel, 0x46}, {kVkBackspace, 0x0E}, {kVkTab, 0x0F}, {kVkClear, 0x4C}, {kVkEnter, 0x1C},
    {kVkShift, 0x2A}, {kVkCtrl, 0x1D}, {kVkAlt, 0x38}, {kVkPause, 0x45}, {kVkCapsLock, 0x3A},
    {kVkEscape, 0x01}, {kVkSpace, 0x39}, {kVkPageUp, 0x49}, {kVkPageDown, 0x51}, {kVkEnd, 0x4F},
    {kVkHome, 0x47}, {kVkLeft, 0x4B}, {kVkUp, 0x48}, {kVkRight, 0x4D}, {kVkDown, 0x50},
    {kVkPrintScreen, 0x54}, {kVkInsert, 0x52}, {kVkDelete, 0x53}, {kVk0, 0x0B}, {kVk1, 0x02},
    {kVk2, 0x03}, {kVk3, 0x04}, {kVk4, 0x05}, {kVk5, 0x06}, {kVk6, 0x07}, {kVk7, 0x08},
    {kVk8, 0x09}, {kVk9, 0x0A}, {kVkA, 0x1E}, {kVkB, 0x30}, {kVkC, 0x2E}, {kVkD, 0x20},
    {kVkE, 0x12}, {kVkF, 0x21}, {kVkG, 0x22}, {kVkH, 0x23}, {kVkI, 0x17}, {kVkJ, 0x24},
    {kVkK, 0x25}, {kVkL, 0x26}, {kVkM, 0x32}, {kVkN, 0x31}, {kVkO, 0x18}, {kVkP, 0x19},
    {kVkQ, 0x10}, {kVkR, 0x13}, {kVkS, 0x1F}, {kVkT, 0x14}, {kVkU, 0x16}, {kVkV, 0x2F},
    {kVkW, 0x11}, {kVkX, 0x2D}, {kVkY, 0x15}, {kVkZ, 0x2C}, {kVkLeftWindows, 0x5B},
    {kVkRightWindows, 0x5C}, {kVkApplications, 0x5D}, {kVkSleep, 0x5F}, {kVkNumpad0, 0x52},
    {kVkNumpad1, 0x4F}, {kVkNumpad2, 0x50}, {kVkNumpad3, 0x51}, {kVkNumpad4, 0x4B},
    {kVkNumpad5, 0x4C}, {kVkNumpad6, 0x4D}, {kVkNumpad7, 0x47}, {kVkNumpad8, 0x48},
    {kVkNumpad9, 0x49}, {kVkMultiply, 0x37}, {kVkAdd, 0x4E}, {kVkSubtract, 0x4A},
    {kVkDecimal, 0x53}, {kVkDivide, 0x35}, {kVkF1, 0x3B}, {kVkF2, 0x3C}, {kVkF3, 0x3D},
    {kVkF4, 0x3E}, {kVkF5, 0x3F}, {kVkF6, 0x40}, {kVkF7, 0x41}, {kVkF8, 0x42}, {kVkF9, 0x43},
    {kVkF10, 0x44}, {kVkF11, 0x57}, {kVkF12, 0x58}, {kVkF13, 0x64}, {kVkF14, 0x65},
    {kVkF15, 0x66}, {kVkF16, 0x67}, {kVkF17, 0x68}, {kVkF18, 0x69}, {kVkF19, 0x6A},
    {kVkF20, 0x6B}, {kVkF21, 0x6C}, {kVkF22, 0x6D}, {kVkF23, 0x6E}, {kVkF24, 0x76},
    {kVkNumLock, 0x45}, {kVkScrollLock, 0x46}, {kVkLeftShift, 0x2A}, {kVkRightShift, 0x36},
    {kVkLeftCtrl, 0x1D}, {kVkRightCtrl, 0x1D}, {kVkLeftAlt, 0x38}, {kVkRightAlt, 0x38},
    {kVkBrowserBack, 0x6A}, {kVkBrowserForward, 0x69}, {kVkBrowserRefresh, 0x67},
    {kVkBrowserStop, 0x68}, {kVkBrowserSearch, 0x65}, {kVkBrowserFavorites, 0x66},
    {kVkBrowserHome, 0x32}, {kVkVolumeMute, 0x20}, {kVkVolumeDown, 0x2E}, {kVkVolumeUp, 0x30},
    {kVkNextTrack, 0x19}, {kVkPreviousTrack, 0x10}, {kVkStopMedia, 0x24}, {kVkPlayPause, 0x22},
    {kVkLaunchMail, 0x6C}, {kVkSelectMedia, 0x6D}, {kVkLaunchApp1, 0x6B}, {kVkLaunchApp2, 0x21},
    {kVkSemicolon, 0x27}, {kVkEquals, 0x0D}, {kVkComma, 0x33}, {kVkMinus, 0x0C},
    {kVkPeriod, 0x34}, {kVkSlash, 0x35}, {kVkGrave, 0x29}, {kVkLeftBracket, 0x1A},
    {kVkBackslash, 0x2B}, {kVkRightBracket, 0x1B}, {kVkApostrophe, 0x28}, {kVkOem102, 0x56},
};

constexpr std::array<uint8_t, 256> BuildTable() {
  std::array<uint8_t, 256> table{};
  for (const Entry& e : kUsKeys) table[e.vk] = e.scan;
  return table;
}

constexpr std::array<uint8_t, 256> kTable = BuildTable();

}  // namespace

uint16_t UsScanCode(uint8_t vk) { return kTable[vk]; }

}  // namespace lansuo
