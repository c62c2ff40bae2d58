// Classification of raw hook events.
#include "record/hook_classify.h"

#include <gtest/gtest.h>

namespace lansuo {
namespace {

uint32_t High(int16_t word) { return static_cast<uint32_t>(static_cast<uint16_t>(word)) << 16; }

TEST(ClassifyMouse, MessagesAndHighWords) {
  struct Case {
    uint32_t message;
    uint32_t mouse_data;
    struct {
      int kind;
      int action;
    } expected;
  } cases[] = {
      {512, 0, {0, 0}},           {513, 0, {1, 1}},           {514, 0, {1, 2}},
      {515, 0, {1, 3}},           {516, 0, {2, 1}},           {517, 0, {2, 2}},
      {518, 0, {2, 3}},           {519, 0, {3, 1}},           {520, 0, {3, 2}},
      {521, 0, {3, 3}},           {522, High(120), {4, 4}},   {522, High(-120), {4, 5}},
      {522, High(1), {4, 4}},     {522, 0x0000FFFF, {0, 0}},  // zero high word: a move
      {526, High(120), {0, 0}},   // horizontal wheel
      {523, High(2), {5, 1}},     {523, High(1), {6, 1}},     {524, High(2), {5, 2}},
      {524, High(1), {6, 2}},     {523, High(3), {0, 0}},     {524, 0, {0, 0}},
      {523, High(-2), {0, 0}},    {511, 0, {0, 0}},           {0, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    const MouseClass got = ClassifyMouse(c.message, c.mouse_data);
    EXPECT_EQ(static_cast<int>(got.kind), c.expected.kind)
        << c.message << " " << std::hex << c.mouse_data;
    EXPECT_EQ(static_cast<int>(got.action), c.expected.action)
        << c.message << " " << std::hex << c.mouse_data;
  }
}

TEST(ClassifyKey, DirectionIsAPlainComparisonOfTheFlags) {
  for (uint32_t flags : {0u, 1u, 16u, 17u, 32u, 34u}) EXPECT_EQ(KeyDirection(flags), 1) << flags;
  for (uint32_t flags : {35u, 48u, 49u, 127u}) EXPECT_EQ(KeyDirection(flags), 0) << flags;
  for (uint32_t flags : {128u, 129u, 144u, 160u, 0xFFFFFFFFu}) {
    EXPECT_EQ(KeyDirection(flags), 2) << flags;
  }
}

}  // namespace
}  // namespace lansuo
