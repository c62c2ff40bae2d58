#pragma once

#include <cstdint>

namespace lansuo {

// Every virtual key the program names: the numbers are the Windows
// virtual-key codes, the system's own vocabulary on every platform (a
// keyboard line of a script holds one in decimal, as written here).

// Control, editing and navigation keys.
inline constexpr uint8_t kVkCancel = 3;           // Ctrl+Break
inline constexpr uint8_t kVkBackspace = 8;
inline constexpr uint8_t kVkTab = 9;
inline constexpr uint8_t kVkClear = 12;           // numeric-pad 5 without Num Lock
inline constexpr uint8_t kVkEnter = 13;
inline constexpr uint8_t kVkShift = 16;           // either Shift
inline constexpr uint8_t kVkCtrl = 17;            // either Ctrl
inline constexpr uint8_t kVkAlt = 18;             // either Alt
inline constexpr uint8_t kVkPause = 19;
inline constexpr uint8_t kVkCapsLock = 20;
inline constexpr uint8_t kVkEscape = 27;
inline constexpr uint8_t kVkSpace = 32;
inline constexpr uint8_t kVkPageUp = 33;
inline constexpr uint8_t kVkPageDown = 34;
inline constexpr uint8_t kVkEnd = 35;
inline constexpr uint8_t kVkHome = 36;
inline constexpr uint8_t kVkLeft = 37;
inline constexpr uint8_t kVkUp = 38;
inline constexpr uint8_t kVkRight = 39;
inline constexpr uint8_t kVkDown = 40;
inline constexpr uint8_t kVkSelect = 41;
inline constexpr uint8_t kVkExecute = 43;
inline constexpr uint8_t kVkPrintScreen = 44;
inline constexpr uint8_t kVkInsert = 45;
inline constexpr uint8_t kVkDelete = 46;
inline constexpr uint8_t kVkHelp = 47;

// The digit row, 0..9.
inline constexpr uint8_t kVk0 = 48;
inline constexpr uint8_t kVk1 = 49;
inline constexpr uint8_t kVk2 = 50;
inline constexpr uint8_t kVk3 = 51;
inline constexpr uint8_t kVk4 = 52;
inline constexpr uint8_t kVk5 = 53;
inline constexpr uint8_t kVk6 = 54;
inline constexpr uint8_t kVk7 = 55;
inline constexpr uint8_t kVk8 = 56;
inline constexpr uint8_t kVk9 = 57;

// The letters, A..Z.
inline constexpr uint8_t kVkA = 65;
inline constexpr uint8_t kVkB = 66;
inline constexpr uint8_t kVkC = 67;
inline constexpr uint8_t kVkD = 68;
inline constexpr uint8_t kVkE = 69;
inline constexpr uint8_t kVkF = 70;
inline constexpr uint8_t kVkG = 71;
inline constexpr uint8_t kVkH = 72;
inline constexpr uint8_t kVkI = 73;
inline constexpr uint8_t kVkJ = 74;
inline constexpr uint8_t kVkK = 75;
inline constexpr uint8_t kVkL = 76;
inline constexpr uint8_t kVkM = 77;
inline constexpr uint8_t kVkN = 78;
inline constexpr uint8_t kVkO = 79;
inline constexpr uint8_t kVkP = 80;
inline constexpr uint8_t kVkQ = 81;
inline constexpr uint8_t kVkR = 82;
inline constexpr uint8_t kVkS = 83;
inline constexpr uint8_t kVkT = 84;
inline constexpr uint8_t kVkU = 85;
inline constexpr uint8_t kVkV = 86;
inline constexpr uint8_t kVkW = 87;
inline constexpr uint8_t kVkX = 88;
inline constexpr uint8_t kVkY = 89;
inline constexpr uint8_t kVkZ = 90;

// The Windows keys and the keys beside them.
inline constexpr uint8_t kVkLeftWindows = 91;
inline constexpr uint8_t kVkRightWindows = 92;
inline constexpr uint8_t kVkApplications = 93;
// Unassigned by Windows; KeyMouse sends it as the extended key of scan code
// 0x5E (the Power key's).
inline constexpr uint8_t kVkReserved = 94;
inline constexpr uint8_t kVkSleep = 95;

// The numeric pad with Num Lock on.
inline constexpr uint8_t kVkNumpad0 = 96;
inline constexpr uint8_t kVkNumpad1 = 97;
inline constexpr uint8_t kVkNumpad2 = 98;
inline constexpr uint8_t kVkNumpad3 = 99;
inline constexpr uint8_t kVkNumpad4 = 100;
inline constexpr uint8_t kVkNumpad5 = 101;
inline constexpr uint8_t kVkNumpad6 = 102;
inline constexpr uint8_t kVkNumpad7 = 103;
inline constexpr uint8_t kVkNumpad8 = 104;
inline constexpr uint8_t kVkNumpad9 = 105;
inline constexpr uint8_t kVkMultiply = 106;
inline constexpr uint8_t kVkAdd = 107;
inline constexpr uint8_t kVkSeparator = 108;
inline constexpr uint8_t kVkSubtract = 109;
inline constexpr uint8_t kVkDecimal = 110;
inline constexpr uint8_t kVkDivide = 111;

// The function keys, F1..F24.
inline constexpr uint8_t kVkF1 = 112;
inline constexpr uint8_t kVkF2 = 113;
inline constexpr uint8_t kVkF3 = 114;
inline constexpr uint8_t kVkF4 = 115;
inline constexpr uint8_t kVkF5 = 116;
inline constexpr uint8_t kVkF6 = 117;
inline constexpr uint8_t kVkF7 = 118;
inline constexpr uint8_t kVkF8 = 119;
inline constexpr uint8_t kVkF9 = 120;
inline constexpr uint8_t kVkF10 = 121;
inline constexpr uint8_t kVkF11 = 122;
inline constexpr uint8_t kVkF12 = 123;
inline constexpr uint8_t kVkF13 = 124;
inline constexpr uint8_t kVkF14 = 125;
inline constexpr uint8_t kVkF15 = 126;
inline constexpr uint8_t kVkF16 = 127;
inline constexpr uint8_t kVkF17 = 128;
inline constexpr uint8_t kVkF18 = 129;
inline constexpr uint8_t kVkF19 = 130;
inline constexpr uint8_t kVkF20 = 131;
inline constexpr uint8_t kVkF21 = 132;
inline constexpr uint8_t kVkF22 = 133;
inline constexpr uint8_t kVkF23 = 134;
inline constexpr uint8_t kVkF24 = 135;

// Locks.
inline constexpr uint8_t kVkNumLock = 144;
inline constexpr uint8_t kVkScrollLock = 145;

// The modifiers of each side (the hooks report these; see GenericModifier).
inline constexpr uint8_t kVkLeftShift = 160;
inline constexpr uint8_t kVkRightShift = 161;
inline constexpr uint8_t kVkLeftCtrl = 162;
inline constexpr uint8_t kVkRightCtrl = 163;
inline constexpr uint8_t kVkLeftAlt = 164;
inline constexpr uint8_t kVkRightAlt = 165;

// Browser, volume, media and launch keys.
inline constexpr uint8_t kVkBrowserBack = 166;
inline constexpr uint8_t kVkBrowserForward = 167;
inline constexpr uint8_t kVkBrowserRefresh = 168;
inline constexpr uint8_t kVkBrowserStop = 169;
inline constexpr uint8_t kVkBrowserSearch = 170;
inline constexpr uint8_t kVkBrowserFavorites = 171;
inline constexpr uint8_t kVkBrowserHome = 172;
inline constexpr uint8_t kVkVolumeMute = 173;
inline constexpr uint8_t kVkVolumeDown = 174;
inline constexpr uint8_t kVkVolumeUp = 175;
inline constexpr uint8_t kVkNextTrack = 176;
inline constexpr uint8_t kVkPreviousTrack = 177;
inline constexpr uint8_t kVkStopMedia = 178;
inline constexpr uint8_t kVkPlayPause = 179;
inline constexpr uint8_t kVkLaunchMail = 180;
inline constexpr uint8_t kVkSelectMedia = 181;
inline constexpr uint8_t kVkLaunchApp1 = 182;
inline constexpr uint8_t kVkLaunchApp2 = 183;

// Punctuation, named for the US layout (Windows calls them OEM keys).
inline constexpr uint8_t kVkSemicolon = 186;       // ;:
inline constexpr uint8_t kVkEquals = 187;          // =+
inline constexpr uint8_t kVkComma = 188;           // ,<
inline constexpr uint8_t kVkMinus = 189;           // -_
inline constexpr uint8_t kVkPeriod = 190;          // .>
inline constexpr uint8_t kVkSlash = 191;           // /?
inline constexpr uint8_t kVkGrave = 192;           // `~
inline constexpr uint8_t kVkLeftBracket = 219;     // [{
inline constexpr uint8_t kVkBackslash = 220;       // \|
inline constexpr uint8_t kVkRightBracket = 221;    // ]}
inline constexpr uint8_t kVkApostrophe = 222;      // '"
// The extra key beside left Shift on 102-key keyboards.
inline constexpr uint8_t kVkOem102 = 226;

// The generic code of a modifier key of either side: Shift for left or right
// Shift, Ctrl for left or right Ctrl, Alt for left or right Alt; any other
// code is its own.
constexpr uint32_t GenericModifier(uint32_t vk) {
  switch (vk) {
    case kVkLeftShift:
    case kVkRightShift: return kVkShift;
    case kVkLeftCtrl:
    case kVkRightCtrl: return kVkCtrl;
    case kVkLeftAlt:
    case kVkRightAlt: return kVkAlt;
    default: return vk;
  }
}

}  // namespace lansuo
