#include "platform/us_scan_codes.h"

#include <gtest/gtest.h>

namespace lansuo {
namespace {

TEST(UsScanCodesTest, KeysOfAUsKeyboard) {
  struct Case {
    uint8_t vk;
    uint16_t scan;
  } cases[] = {
      {'A', 0x1E}, {'Z', 0x2C}, {'0', 0x0B}, {'1', 0x02}, {0x0D, 0x1C}, {0x1B, 0x01},
      {0x70, 0x3B}, {0x7B, 0x58}, {0x87, 0x76}, {0x26, 0x48}, {0x60, 0x52}, {0xA1, 0x36},
      {0xA3, 0x1D}, {0xBA, 0x27}, {0xE2, 0x56},
      {0x00, 0}, {0x01, 0}, {0x07, 0}, {0xFF, 0},  // no key, mouse buttons, unassigned
  };
  for (const Case& c : cases) EXPECT_EQ(UsScanCode(c.vk), c.scan) << int{c.vk};
}

}  // namespace
}  // namespace lansuo
