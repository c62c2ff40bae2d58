#include "platform/x11/keys.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <array>

namespace lansuo::x11 {
namespace {

struct Key {
  unsigned long keysym;
  uint8_t vk;
  bool extended;
};

// One row per keysym. A virtual key is sent as the first keysym that names
// it, so each key's main symbol comes before its other forms (the keypad's
// navigation keys, the upper-case letters) that are only ever read back.
constexpr Key kKeys[] = {
    {XK_Cancel, 0x03, true},
    {XK_BackSpace, 0x08, false},
    {XK_Tab, 0x09, false},
    {XK_KP_Begin, 0x0C, false},
    {XK_Clear, 0x0C, false},
    {XK_Return, 0x0D, false},
    {XK_KP_Enter, 0x0D, true},
    {XK_Pause, 0x13, false},
    {XK_Caps_Lock, 0x14, false},
    {XK_Escape, 0x1B, false},
    {XK_space, 0x20, false},
    {XK_Prior, 0x21, true},
    {XK_Next, 0x22, true},
    {XK_End, 0x23, true},
    {XK_Home, 0x24, true},
    {XK_Left, 0x25, true},
    {XK_Up, 0x26, true},
    {XK_Right, 0x27, true},
    {XK_Down, 0x28, true},
    {XK_Select, 0x29, false},
    {XK_Execute, 0x2B, false},
    {XK_Print, 0x2C, true},
    {XK_Insert, 0x2D, true},
    {XK_Delete, 0x2E, true},
    {XK_Help, 0x2F, false},
    {XK_0, 0x30, false}, {XK_1, 0x31, false}, {XK_2, 0x32, false}, {XK_3, 0x33, false},
    {XK_4, 0x34, false}, {XK_5, 0x35, false}, {XK_6, 0x36, false}, {XK_7, 0x37, false},
    {XK_8, 0x38, false}, {XK_9, 0x39, false},
    {XK_a, 0x41, false}, {XK_b, 0x42, false}, {XK_c, 0x43, false}, {XK_d, 0x44, false},
    {XK_e, 0x45, false}, {XK_f, 0x46, false}, {XK_g, 0x47, false}, {XK_h, 0x48, false},
    {XK_i, 0x49, false}, {XK_j, 0x4A, false}, {XK_k, 0x4B, false}, {XK_l, 0x4C, false},
    {XK_m, 0x4D, false}, {XK_n, 0x4E, false}, {XK_o, 0x4F, false}, {XK_p, 0x50, false},
    {XK_q, 0x51, false}, {XK_r, 0x52, false}, {XK_s, 0x53, false}, {XK_t, 0x54, false},
    {XK_u, 0x55, false}, {XK_v, 0x56, false}, {XK_w, 0x57, false}, {XK_x, 0x58, false},
    {XK_y, 0x59, false}, {XK_z, 0x5A, false},
    {XK_Super_L, 0x5B, true},
    {XK_Super_R, 0x5C, true},
    {XK_Menu, 0x5D, true},
    {XF86XK_Sleep, 0x5F, true},
    {XK_KP_0, 0x60, false}, {XK_KP_1, 0x61, false}, {XK_KP_2, 0x62, false},
    {XK_KP_3, 0x63, false}, {XK_KP_4, 0x64, false}, {XK_KP_5, 0x65, false},
    {XK_KP_6, 0x66, false}, {XK_KP_7, 0x67, false}, {XK_KP_8, 0x68, false},
    {XK_KP_9, 0x69, false},
    {XK_KP_Multiply, 0x6A, false},
    {XK_KP_Add, 0x6B, false},
    {XK_KP_Separator, 0x6C, false},
    {XK_KP_Subtract, 0x6D, false},
    {XK_KP_Decimal, 0x6E, false},
    {XK_KP_Divide, 0x6F, true},
    {XK_F1, 0x70, false}, {XK_F2, 0x71, false}, {XK_F3, 0x72, false}, {XK_F4, 0x73, false},
    {XK_F5, 0x74, false}, {XK_F6, 0x75, false}, {XK_F7, 0x76, false}, {XK_F8, 0x77, false},
    {XK_F9, 0x78, false}, {XK_F10, 0x79, false}, {XK_F11, 0x7A, false}, {XK_F12, 0x7B, false},
    {XK_F13, 0x7C, false}, {XK_F14, 0x7D, false}, {XK_F15, 0x7E, false}, {XK_F16, 0x7F, false},
    {XK_F17, 0x80, false}, {XK_F18, 0x81, false}, {XK_F19, 0x82, false}, {XK_F20, 0x83, false},
    {XK_F21, 0x84, false}, {XK_F22, 0x85, false}, {XK_F23, 0x86, false}, {XK_F24, 0x87, false},
    {XK_Num_Lock, 0x90, true},
    {XK_Scroll_Lock, 0x91, false},
    {XK_Shift_L, 0xA0, false},
    {XK_Shift_R, 0xA1, false},
    {XK_Control_L, 0xA2, false},
    {XK_Control_R, 0xA3, true},
    {XK_Alt_L, 0xA4, false},
    {XK_Alt_R, 0xA5, true},
    {XF86XK_Back, 0xA6, true},
    {XF86XK_Forward, 0xA7, true},
    {XF86XK_Reload, 0xA8, true},
    {XF86XK_Stop, 0xA9, true},
    {XF86XK_Search, 0xAA, true},
    {XF86XK_Favorites, 0xAB, true},
    {XF86XK_HomePage, 0xAC, true},
    {XF86XK_AudioMute, 0xAD, true},
    {XF86XK_AudioLowerVolume, 0xAE, true},
    {XF86XK_AudioRaiseVolume, 0xAF, true},
    {XF86XK_AudioNext, 0xB0, true},
    {XF86XK_AudioPrev, 0xB1, true},
    {XF86XK_AudioStop, 0xB2, true},
    {XF86XK_AudioPlay, 0xB3, true},
    {XF86XK_Mail, 0xB4, true},
    {XF86XK_AudioMedia, 0xB5, true},
    {XF86XK_MyComputer, 0xB6, true},
    {XF86XK_Calculator, 0xB7, true},
    {XK_semicolon, 0xBA, false},
    {XK_equal, 0xBB, false},
    {XK_comma, 0xBC, false},
    {XK_minus, 0xBD, false},
    {XK_period, 0xBE, false},
    {XK_slash, 0xBF, false},
    {XK_grave, 0xC0, false},
    {XK_bracketleft, 0xDB, false},
    {XK_backslash, 0xDC, false},
    {XK_bracketright, 0xDD, false},
    {XK_apostrophe, 0xDE, false},
    {XK_less, 0xE2, false},
    // Read back only: other symbols of the keys above.
    {XK_KP_Insert, 0x2D, false},
    {XK_KP_End, 0x23, false},
    {XK_KP_Down, 0x28, false},
    {XK_KP_Next, 0x22, false},
    {XK_KP_Left, 0x25, false},
    {XK_KP_Right, 0x27, false},
    {XK_KP_Home, 0x24, false},
    {XK_KP_Up, 0x26, false},
    {XK_KP_Prior, 0x21, false},
    {XK_KP_Delete, 0x2E, false},
    {XK_ISO_Left_Tab, 0x09, false},
    {XK_ISO_Level3_Shift, 0xA5, true},
    {XK_Break, 0x03, true},
    {XK_A, 0x41, false}, {XK_B, 0x42, false}, {XK_C, 0x43, false}, {XK_D, 0x44, false},
    {XK_E, 0x45, false}, {XK_F, 0x46, false}, {XK_G, 0x47, false}, {XK_H, 0x48, false},
    {XK_I, 0x49, false}, {XK_J, 0x4A, false}, {XK_K, 0x4B, false}, {XK_L, 0x4C, false},
    {XK_M, 0x4D, false}, {XK_N, 0x4E, false}, {XK_O, 0x4F, false}, {XK_P, 0x50, false},
    {XK_Q, 0x51, false}, {XK_R, 0x52, false}, {XK_S, 0x53, false}, {XK_T, 0x54, false},
    {XK_U, 0x55, false}, {XK_V, 0x56, false}, {XK_W, 0x57, false}, {XK_X, 0x58, false},
    {XK_Y, 0x59, false}, {XK_Z, 0x5A, false},
};

std::array<unsigned long, 256> BuildSendTable() {
  std::array<unsigned long, 256> table{};
  for (const Key& key : kKeys) {
    if (table[key.vk] == 0) table[key.vk] = key.keysym;
  }
  // The generic modifier codes are sent as their left key.
  table[0x10] = XK_Shift_L;
  table[0x11] = XK_Control_L;
  table[0x12] = XK_Alt_L;
  return table;
}

}  // namespace

unsigned long KeysymForVk(uint8_t vk) {
  static const std::array<unsigned long, 256> table = BuildSendTable();
  return table[vk];
}

unsigned long KeysymForKeyRecord(uint16_t vk, uint16_t scan, bool extended) {
  if (vk > 0xFF) return 0;
  switch (vk) {
    case 0x0D: return extended ? XK_KP_Enter : XK_Return;
    case 0x10: return (scan & 0xFF) == 0x36 ? XK_Shift_R : XK_Shift_L;
    case 0x11: return extended ? XK_Control_R : XK_Control_L;
    case 0x12: return extended ? XK_Alt_R : XK_Alt_L;
    default: return KeysymForVk(static_cast<uint8_t>(vk));
  }
}

VirtualKey VkForKeysym(unsigned long keysym) {
  if (keysym == 0) return {};
  for (const Key& key : kKeys) {
    if (key.keysym == keysym) return {key.vk, key.extended};
  }
  return {};
}

}  // namespace lansuo::x11
