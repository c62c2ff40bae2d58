// The recording's buffer: its lines, the delays between them and the take.
#include "record/record_buffer.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_clock.h"
#include "script/cipher.h"

namespace lansuo {
namespace {

using testing::FakeClock;

TEST(RecordBufferTest, EmptyLinesLeaveTheClockRunningAndATakeEndsAppending) {
  FakeClock clock(50);
  RecordBuffer buffer(clock);
  buffer.Reset();  // the delays count from 50
  clock.Advance(5);
  buffer.Append("");
  EXPECT_EQ(buffer.content(), "");
  clock.Advance(5);
  buffer.Append("125");  // 10 since the reset: the empty line did not restart the count
  clock.Advance(7);
  buffer.Append("127");  // 7 since the line before
  std::string taken = buffer.TakeEnciphered();
  EXPECT_EQ(taken, FileCipher("125|160,10|127|160,7", ScriptKey()));
  buffer.Append("126");
  EXPECT_EQ(buffer.content(), taken) << "nothing joins an enciphered text";
  buffer.Reset();
  buffer.Append("126");
  EXPECT_EQ(buffer.content(), "126|160,0");
}

TEST(RecordBufferTest, DelaysFromEventTimesWhenBothEventsHaveOne) {
  // Each case appends two events 7 ms apart on the clock.
  struct Case {
    uint32_t first, second;
    int64_t delay;
  } cases[] = {
      {1'000, 1'250, 250},
      {1'000, 1'000, 0},
      {0xFFFFFF9Cu, 50, 150},           // across the wrap of the 32 bits
      {0xFFFFFFFFu, 1, 2},
      {2'000, 1'990, 0},                // a step back waits for nothing
      {0x7FFFFFFFu, 0xFFFFFFFEu, 0x7FFFFFFF},
      {1'000, 0, 7},                    // the clock when either has no time
      {0, 1'000, 7},
  };
  for (const Case& c : cases) {
    FakeClock clock(50);
    RecordBuffer buffer(clock);
    buffer.Reset();
    clock.Advance(3);
    buffer.Append("125", c.first);
    clock.Advance(7);
    buffer.Append("126", c.second);
    EXPECT_EQ(buffer.content(), "125|160,3|126|160," + std::to_string(c.delay))
        << c.first << " " << c.second;
  }
}

TEST(RecordBufferTest, EventTimesCountFromTheLastAppendedEventOfThisSession) {
  FakeClock clock(50);
  RecordBuffer buffer(clock);
  buffer.Reset();
  buffer.Append("125", 1'000);
  buffer.Append("", 1'500);  // no line: the next delay still counts from 1000
  buffer.Append("126", 1'600);
  clock.Advance(4);
  buffer.Append("127");  // an event without a time: the clock
  buffer.Append("128", 1'700);  // the one before had none: the clock
  buffer.Append("129", 1'720);
  EXPECT_EQ(buffer.content(), "125|160,0|126|160,600|127|160,4|128|160,0|129|160,20");

  // A new session starts from the clock, not from the last session's time.
  buffer.Reset();
  clock.Advance(9);
  buffer.Append("125", 5'000);
  EXPECT_EQ(buffer.content(), "125|160,9");
}

}  // namespace
}  // namespace lansuo
