#pragma once

#include <cstdint>
#include <string_view>

#include "exec/pacer.h"
#include "exec/picture_search.h"
#include "exec/random_source.h"
#include "exec/run_timing.h"
#include "imagesearch/pixel_image.h"
#include "platform/input_hooks.h"
#include "platform/input_record.h"
#include "platform/input_sink.h"
#include "platform/screen.h"

namespace lansuo {

// Synthesized mouse and keyboard input at screen level: each operation hands
// its 28-byte records to the sink one at a time, with the hold pauses of a
// human click or key press in between. No window is targeted.
//
// Stopping is cooperative: every record is sent only while no stop has been
// requested, and a pause that a stop cuts short ends the operation, so
// nothing is sent after a stop and nothing that is down is released by it.
class KeyMouse {
 public:
  static constexpr int32_t kKeyHoldMs = 25;
  static constexpr int32_t kClickHoldMs = 25;
  static constexpr int32_t kHoldSpreadMs = 8;
  // One wheel notch as the system counts it, sent whatever the script says
  // beyond "forward" or "backward": applications add up the units and scroll
  // a notch per kWheelDelta, so any other figure drifts over a long replay.
  static constexpr int32_t kWheelNotch = kWheelDelta;

  // Absolute moves are scaled to `screen`'s display size, or over its whole
  // virtual desktop when that is more than the primary display.
  KeyMouse(InputSink& sink, Screen& screen, Pacer& pacer, RandomSource& random,
           PictureSearch& search = ImagePictureSearch());

  // With pixel jitter in `shaper`, every press and click goes to a point
  // drawn around the last point moved to (when there was one): the pointer
  // is moved there first. Null (the default): pressed where the pointer is.
  void AimWith(TimingShaper* shaper) { shaper_ = shaper; }

  // Keys: vk from 1 to 256 (256 goes out as 0); anything else does nothing.
  void KeyDown(int32_t vk);
  void KeyUp(int32_t vk);
  void KeyPress(int32_t vk);

  // Moves the pointer to the screen point (x, y), on whichever monitor it lies.
  void MoveTo(int32_t x, int32_t y);

  void RightDown();
  void RightUp();
  void RightClick();
  void LeftDown();
  void LeftUp();
  void LeftClick();
  void LeftDoubleClick();
  void WheelBackward();
  void WheelForward();

  // Looks for the picture in the screen capture, keeping the capture in this
  // object's screen picture. The run's stop ends the search at once, not
  // found.
  PictureMatch FindPicture(std::string_view picture, std::string_view screen,
                           std::string_view colour_deviation, float accuracy, int32_t option);

 private:
  void Send(const InputRecord& record);
  // The one mouse record of every operation, stamped with the clock's uptime.
  void SendMouse(int32_t dx, int32_t dy, int32_t wheel, uint32_t flags);
  void SendButton(uint32_t flags);
  // A button down, the hold of a click, the button up.
  void Click(uint32_t down, uint32_t up);
  bool Hold(int32_t base_ms);
  // Moves to the jittered point of the next press, when jitter is asked for.
  void Aim();
  void SendKey(int32_t vk, bool up);

  InputSink& sink_;
  Screen& screen_;
  Pacer& pacer_;
  RandomSource& random_;
  PictureSearch& search_;
  int32_t last_x_ = 0;
  int32_t last_y_ = 0;
  TimingShaper* shaper_ = nullptr;
  // The point last moved to by the script, around which presses are aimed.
  bool moved_ = false;
  int32_t aim_x_ = 0;
  int32_t aim_y_ = 0;
  PixelImage screen_picture_;
};

}  // namespace lansuo
