/*
 * Checks the mapping between virtual-key records and X keysyms in both directions. Records with a
 * generic modifier must pick the left or right keysym from their scan code or extended flag.
 * Keysyms must read back as a virtual key with an extended flag. Each key that KeysymForVk gives a
 * keysym must read back as itself.
 */
#include "platform/x11/keys.h"

#include <gtest/gtest.h>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace lansuo::x11 {
namespace {

TEST(Keys, KeyRecordsTakeTheSideOfGenericModifiers) {
  const struct {
    uint16_t vk;
    uint16_t scan;
    bool extended;
    unsigned long keysym;
  } cases[] = {
      {0x10, 0x2A, false, XK_Shift_L},     {0x10, 0x36, false, XK_Shift_R},
      {0x10, 0xE036, false, XK_Shift_R},   // only the low byte names the side
      {0x10, 0x36, true, XK_Shift_R},      {0x11, 0x1D, false, XK_Control_L},
      {0x11, 0x1D, true, XK_Control_R},    {0x12, 0x38, false, XK_Alt_L},
      {0x12, 0x38, true, XK_Alt_R},        {0x0D, 0x1C, false, XK_Return},
      {0x0D, 0x1C, true, XK_KP_Enter},     {0xA1, 0, false, XK_Shift_R},
      {0x41, 0, true, XK_a},               {0x24, 0x47, false, XK_Home},
      {0x60, 0, false, XK_KP_0},           {0xAD, 0, false, XF86XK_AudioMute},
      {0x0A, 0, false, 0},                 {0x141, 0, false, 0},  // above a byte
  };
  for (const auto& c : cases) {
    // Shift takes its side from the scan code: 0x2A is left, 0x36 is right, and so is 0xE036,
    // because only its low byte counts. Control, Alt and Return take their side from the extended
    // flag. The last two rows expect 0 for keys with no keysym.
    EXPECT_EQ(KeysymForKeyRecord(c.vk, c.scan, c.extended), c.keysym)
        << std::hex << c.vk << " " << c.scan << " " << c.extended;
  }
}

TEST(Keys, KeysymsReadBackAsVirtualKeys) {
  const struct {
    unsigned long keysym;
    uint8_t vk;
    bool extended;
  } cases[] = {
      {XK_a, 0x41, false},        {XK_A, 0x41, false},         {XK_Home, 0x24, true},
      {XK_KP_Home, 0x24, false},  {XK_KP_7, 0x67, false},      {XK_KP_Enter, 0x0D, true},
      {XK_Return, 0x0D, false},   {XK_Control_R, 0xA3, true},  {XK_Shift_R, 0xA1, false},
      {XK_ISO_Left_Tab, 0x09, false}, {XK_ISO_Level3_Shift, 0xA5, true},
      {XK_Num_Lock, 0x90, true},  {XK_EuroSign, 0, false},     {0, 0, false},
  };
  for (const auto& c : cases) {
    // Both letter cases share vk 0x41. Home and keypad Home share 0x24 and differ only in the
    // extended flag. Unknown keysyms give vk 0.
    const VirtualKey key = VkForKeysym(c.keysym);
    EXPECT_EQ(key.vk, c.vk) << std::hex << c.keysym;
    EXPECT_EQ(key.extended, c.extended) << std::hex << c.keysym;
  }
}

// Every key that is sent reads back as itself; the generic modifiers as
// their left keys.
TEST(Keys, SentKeysReadBackAsThemselves) {
  int sent = 0;
  for (int vk = 1; vk < 256; ++vk) {
    const unsigned long keysym = KeysymForVk(static_cast<uint8_t>(vk));
    if (keysym == 0) continue;
    ++sent;
    const int want = vk == 0x10 ? 0xA0 : vk == 0x11 ? 0xA2 : vk == 0x12 ? 0xA4 : vk;
    EXPECT_EQ(VkForKeysym(keysym).vk, want) << vk;
  }
  // Without this floor, a table that mapped almost nothing would still pass the loop above.
  EXPECT_GT(sent, 140);
}

}  // namespace
}  // namespace lansuo::x11
