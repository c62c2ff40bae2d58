#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/screen.h"
#include "platform/top_windows.h"
#include "record/anchor_file.h"

namespace lansuo {

// Takes the anchors of a recording in progress. The hooks' thread only notes
// each press (its number and point, into room kept beforehand); the capture
// and the window lookup run on this object's own thread, so a burst of
// events is recorded as fast as without anchors.
//
// The picture is kAnchorSide pixels square around the pointer: a button with
// its label and some of what surrounds it, which a desktop rarely shows
// twice, searched for first inside its window; 3 KB as a BMP, so an hour of
// ordinary use (a few thousand presses) stays at a few megabytes, and read
// in well under a millisecond. One that shows a single colour (the middle of
// an empty page) cannot say where it is: a wider one (kWideAnchorSide) is
// taken instead, and when that too is of one colour the press keeps no
// anchor and replays as recorded.
inline constexpr int32_t kAnchorSide = 32;
inline constexpr int32_t kWideAnchorSide = 64;

class AnchorTaker {
 public:
  // Presses beyond this many still waiting for their capture keep no anchor.
  static constexpr size_t kMaxWaiting = 4096;

  // `windows` may be null: anchors then name no window.
  AnchorTaker(Screen& screen, TopWindows* windows) : screen_(screen), windows_(windows) {}
  ~AnchorTaker();
  AnchorTaker(const AnchorTaker&) = delete;
  AnchorTaker& operator=(const AnchorTaker&) = delete;

  // Forgets any take before and counts presses from 1 again.
  void Start();

  // The hooks' thread: the recording's next press line, at this point.
  void OnPress(int32_t x, int32_t y);

  // Waits for the captures still to be taken and hands over the take's
  // anchors, in press order. Presses noted afterwards are ignored.
  std::vector<Anchor> Finish();

 private:
  struct Press {
    uint32_t number;
    int32_t x;
    int32_t y;
  };
  void Work(std::stop_token stop);
  std::optional<Anchor> Take(const Press& press);

  Screen& screen_;
  TopWindows* windows_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::vector<Press> waiting_;
  std::vector<Anchor> anchors_;
  uint32_t presses_ = 0;
  bool open_ = false;
  std::jthread worker_;
};

// Whether a 24-bit BMP shows one colour only (or does not decode).
bool IsOneColour(std::string_view bmp);

}  // namespace lansuo
