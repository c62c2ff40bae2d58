#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace lansuo {

// The script text of the recording in progress: event lines, each followed
// by a wait line (LineCode::kWait) of the milliseconds that passed before
// the event (the first counted from Reset, each later one from the event
// before).
//
// When this event and the one before it both carry the time the display
// server gave them, the delay is the difference of the two, so events that
// reach the handler late or in a burst keep the spacing they had at the
// server. Otherwise (the first event after Reset, or a source without event
// times) the delay is measured on the clock as the events are appended.
//
// The hooks' thread appends while a session runs; the session's thread
// resets and takes. A lock keeps the two apart even when a hook whose removal
// failed still delivers during the take, and nothing is appended between a
// take and the next Reset.
class RecordBuffer {
 public:
  explicit RecordBuffer(Clock& clock) : clock_source_(clock) {}
  RecordBuffer(const RecordBuffer&) = delete;
  RecordBuffer& operator=(const RecordBuffer&) = delete;

  // Empties the text and starts the delay count from now.
  void Reset();

  // Adds the line and its delay line; an empty line adds nothing and leaves
  // the delay count running, as does an event with no line of its own.
  // `event_time` is the server's millisecond time of the event, 32 bits that
  // wrap around; 0 when the source gives none.
  void Append(std::string_view line, uint32_t event_time = 0);

  // Replaces the text by its enciphered form under ScriptKey and returns it.
  std::string TakeEnciphered();

  // A copy of the text so far.
  std::string content() const;

 private:
  Clock& clock_source_;
  mutable std::mutex mutex_;
  std::string content_;
  uint64_t clock_ = 0;
  uint32_t event_time_ = 0;  // the previous event's server time; 0 none
  bool taken_ = false;
};

}  // namespace lansuo
