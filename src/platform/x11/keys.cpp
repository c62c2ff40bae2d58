#include "platform/x11/keys.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <array>

#include "base/virtual_keys.h"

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
    {XK_Cancel, kVkCancel, true},
    {XK_BackSpace, kVkBackspace, false},
    {XK_Tab, kVkTab, false},
    {XK_KP_Begin, kVkClear, false},
    {XK_Clear, kVkClear, false},
    {XK_Return, kVkEnter, false},
    {XK_KP_Enter, kVkEnter, true},
    {XK_Pause, kVkPause, false},
    {XK_Caps_Lock, kVkCapsLock, false},
    {XK_Escape, kVkEscape, false},
    {XK_space, kVkSpace, false},
    {XK_Prior, kVkPageUp, true},
    {XK_Next, kVkPageDown, true},
    {XK_End, kVkEnd, true},
    {XK_Home, kVkHome, true},
    {XK_Left, kVkLeft, true},
    {XK_Up, kVkUp, true},
    {XK_Right, kVkRight, true},
    {XK_Down, kVkDown, true},
    {XK_Select, kVkSelect, false},
    {XK_Execute, kVkExecute, false},
    {XK_Print, kVkPrintScreen, true},
    {XK_Insert, kVkInsert, true},
    {XK_Delete, kVkDelete, true},
    {XK_Help, kVkHelp, false},
    {XK_0, kVk0, false}, {XK_1, kVk1, false}, {XK_2, kVk2, false}, {XK_3, kVk3, false},
    {XK_4, kVk4, false}, {XK_5, kVk5, false}, {XK_6, kVk6, false}, {XK_7, kVk7, false},
    {XK_8, kVk8, false}, {XK_9, kVk9, false},
    {XK_a, kVkA, false}, {XK_b, kVkB, false}, {XK_c, kVkC, false}, {XK_d, kVkD, false},
    {XK_e, kVkE, false}, {XK_f, kVkF, false}, {XK_g, kVkG, false}, {XK_h, kVkH, false},
    {XK_i, kVkI, false}, {XK_j, kVkJ, false}, {XK_k, kVkK, false}, {XK_l, kVkL, false},
    {XK_m, kVkM, false}, {XK_n, kVkN, false}, {XK_o, kVkO, false}, {XK_p, kVkP, false},
    {XK_q, kVkQ, false}, {XK_r, kVkR, false}, {XK_s, kVkS, false}, {XK_t, kVkT, false},
    {XK_u, kVkU, false}, {XK_v, kVkV, false}, {XK_w, kVkW, false}, {XK_x, kVkX, false},
    {XK_y, kVkY, false}, {XK_z, kVkZ, false},
    {XK_Super_L, kVkLeftWindows, true},
    {XK_Super_R, kVkRightWindows, true},
    {XK_Menu, kVkApplications, true},
    {XF86XK_Sleep, kVkSleep, true},
    {XK_KP_0, kVkNumpad0, false}, {XK_KP_1, kVkNumpad1, false}, {XK_KP_2, kVkNumpad2, false},
    {XK_KP_3, kVkNumpad3, false}, {XK_KP_4, kVkNumpad4, false}, {XK_KP_5, kVkNumpad5, false},
    {XK_KP_6, kVkNumpad6, false}, {XK_KP_7, kVkNumpad7, false}, {XK_KP_8, kVkNumpad8, false},
    {XK_KP_9, kVkNumpad9, false},
    {XK_KP_Multiply, kVkMultiply, false},
    {XK_KP_Add, kVkAdd, false},
    {XK_KP_Separator, kVkSeparator, false},
    {XK_KP_Subtract, kVkSubtract, false},
    {XK_KP_Decimal, kVkDecimal, false},
    {XK_KP_Divide, kVkDivide, true},
    {XK_F1, kVkF1, false}, {XK_F2, kVkF2, false}, {XK_F3, kVkF3, false}, {XK_F4, kVkF4, false},
    {XK_F5, kVkF5, false}, {XK_F6, kVkF6, false}, {XK_F7, kVkF7, false}, {XK_F8, kVkF8, false},
    {XK_F9, kVkF9, false}, {XK_F10, kVkF10, false}, {XK_F11, kVkF11, false},
    {XK_F12, kVkF12, false}, {XK_F13, kVkF13, false}, {XK_F14, kVkF14, false},
    {XK_F15, kVkF15, false}, {XK_F16, kVkF16, false}, {XK_F17, kVkF17, false},
    {XK_F18, kVkF18, false}, {XK_F19, kVkF19, false}, {XK_F20, kVkF20, false},
    {XK_F21, kVkF21, false}, {XK_F22, kVkF22, false}, {XK_F23, kVkF23, false},
    {XK_F24, kVkF24, false},
    {XK_Num_Lock, kVkNumLock, true},
    {XK_Scroll_Lock, kVkScrollLock, false},
    {XK_Shift_L, kVkLeftShift, false},
    {XK_Shift_R, kVkRightShift, false},
    {XK_Control_L, kVkLeftCtrl, false},
    {XK_Control_R, kVkRightCtrl, true},
    {XK_Alt_L, kVkLeftAlt, false},
    {XK_Alt_R, kVkRightAlt, true},
    {XF86XK_Back, kVkBrowserBack, true},
    {XF86XK_Forward, kVkBrowserForward, true},
    {XF86XK_Reload, kVkBrowserRefresh, true},
    {XF86XK_Stop, kVkBrowserStop, true},
    {XF86XK_Search, kVkBrowserSearch, true},
    {XF86XK_Favorites, kVkBrowserFavorites, true},
    {XF86XK_HomePage, kVkBrowserHome, true},
    {XF86XK_AudioMute, kVkVolumeMute, true},
    {XF86XK_AudioLowerVolume, kVkVolumeDown, true},
    {XF86XK_AudioRaiseVolume, kVkVolumeUp, true},
    {XF86XK_AudioNext, kVkNextTrack, true},
    {XF86XK_AudioPrev, kVkPreviousTrack, true},
    {XF86XK_AudioStop, kVkStopMedia, true},
    {XF86XK_AudioPlay, kVkPlayPause, true},
    {XF86XK_Mail, kVkLaunchMail, true},
    {XF86XK_AudioMedia, kVkSelectMedia, true},
    {XF86XK_MyComputer, kVkLaunchApp1, true},
    {XF86XK_Calculator, kVkLaunchApp2, true},
    {XK_semicolon, kVkSemicolon, false},
    {XK_equal, kVkEquals, false},
    {XK_comma, kVkComma, false},
    {XK_minus, kVkMinus, false},
    {XK_period, kVkPeriod, false},
    {XK_slash, kVkSlash, false},
    {XK_grave, kVkGrave, false},
    {XK_bracketleft, kVkLeftBracket, false},
    {XK_backslash, kVkBackslash, false},
    {XK_bracketright, kVkRightBracket, false},
    {XK_apostrophe, kVkApostrophe, false},
    {XK_less, kVkOem102, false},
    // Read back only: other symbols of the keys above.
    {XK_KP_Insert, kVkInsert, false},
    {XK_KP_End, kVkEnd, false},
    {XK_KP_Down, kVkDown, false},
    {XK_KP_Next, kVkPageDown, false},
    {XK_KP_Left, kVkLeft, false},
    {XK_KP_Right, kVkRight, false},
    {XK_KP_Home, kVkHome, false},
    {XK_KP_Up, kVkUp, false},
    {XK_KP_Prior, kVkPageUp, false},
    {XK_KP_Delete, kVkDelete, false},
    {XK_ISO_Left_Tab, kVkTab, false},
    {XK_ISO_Level3_Shift, kVkRightAlt, true},
    {XK_Break, kVkCancel, true},
    {XK_A, kVkA, false}, {XK_B, kVkB, false}, {XK_C, kVkC, false}, {XK_D, kVkD, false},
    {XK_E, kVkE, false}, {XK_F, kVkF, false}, {XK_G, kVkG, false}, {XK_H, kVkH, false},
    {XK_I, kVkI, false}, {XK_J, kVkJ, false}, {XK_K, kVkK, false}, {XK_L, kVkL, false},
    {XK_M, kVkM, false}, {XK_N, kVkN, false}, {XK_O, kVkO, false}, {XK_P, kVkP, false},
    {XK_Q, kVkQ, false}, {XK_R, kVkR, false}, {XK_S, kVkS, false}, {XK_T, kVkT, false},
    {XK_U, kVkU, false}, {XK_V, kVkV, false}, {XK_W, kVkW, false}, {XK_X, kVkX, false},
    {XK_Y, kVkY, false}, {XK_Z, kVkZ, false},
};

std::array<unsigned long, 256> BuildSendTable() {
  std::array<unsigned long, 256> table{};
  for (const Key& key : kKeys) {
    if (table[key.vk] == 0) table[key.vk] = key.keysym;
  }
  // The generic modifier codes are sent as their left key.
  table[kVkShift] = XK_Shift_L;
  table[kVkCtrl] = XK_Control_L;
  table[kVkAlt] = XK_Alt_L;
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
    case kVkEnter: return extended ? XK_KP_Enter : XK_Return;
    case kVkShift: return (scan & 0xFF) == 0x36 ? XK_Shift_R : XK_Shift_L;
    case kVkCtrl: return extended ? XK_Control_R : XK_Control_L;
    case kVkAlt: return extended ? XK_Alt_R : XK_Alt_L;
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
