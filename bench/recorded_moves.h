#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system_clock.h"
#include "record/record_buffer.h"

namespace lansuo {

// The plaintext of a recording of gaps.size() + 1 pointer moves, written as
// the recorder writes it: each move is appended with its event time, and its
// wait line holds the gap before it. `move_of(i)` gives move i's place.
template <typename MoveOf>
std::string RecordedMoves(const std::vector<int>& gaps, MoveOf move_of) {
  SystemClock clock;
  RecordBuffer recording(clock);
  recording.Reset();
  uint32_t event_time = 1000;
  for (size_t i = 0; i <= gaps.size(); ++i) {
    if (i > 0) event_time += static_cast<uint32_t>(gaps[i - 1]);
    const auto m = move_of(i);
    recording.Append("124," + std::to_string(m.x) + "," + std::to_string(m.y), event_time);
  }
  return recording.content();
}

}  // namespace lansuo
