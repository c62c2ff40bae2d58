#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/hotkey_chord.h"
#include "platform/user_input.h"

namespace lansuo {

// How far the user's own device must carry the pointer from the point where
// the run last put it before it counts as the user's move: further than this
// many pixels, so that a mouse nudged on the desk leaves a run alone.
inline constexpr int32_t kTakeoverMovePixels = 8;

// Decides when the user takes over from a run: their device moves the pointer
// further than kTakeoverMovePixels from where the run last put it (counted
// afresh after each injected move), presses a button or turns the wheel, or
// a key of theirs goes down. The hotkey and the modifier keys (Shift, Ctrl,
// Alt, Windows) do not count: the hotkey stops the run anyway, whatever
// modifiers are held, and a modifier alone does nothing the run would mind.
// `on_takeover` is called once, on the thread of the events.
class UserTakeover {
 public:
  UserTakeover(const HotkeyChord& hotkey, std::function<void()> on_takeover)
      : hotkey_(hotkey), on_takeover_(std::move(on_takeover)) {}

  void Notice(const UserInputEvent& event);
  bool taken() const { return taken_; }

 private:
  void Take();

  const HotkeyChord hotkey_;
  std::function<void()> on_takeover_;
  int64_t dx_ = 0;  // the user's move since the run last put the pointer
  int64_t dy_ = 0;
  std::atomic<bool> taken_ = false;
};

// A watch of the user's input that calls `on_takeover` once when the user
// takes over, for as long as it lives.
class TakeoverWatch {
 public:
  // Null, with one line in `*error`, when the watch cannot start.
  static std::unique_ptr<TakeoverWatch> Start(std::unique_ptr<UserInputWatch> watch,
                                              const HotkeyChord& hotkey,
                                              std::function<void()> on_takeover,
                                              std::string* error);
  ~TakeoverWatch() { watch_->Stop(); }
  TakeoverWatch(const TakeoverWatch&) = delete;
  TakeoverWatch& operator=(const TakeoverWatch&) = delete;

 private:
  TakeoverWatch(std::unique_ptr<UserInputWatch> watch, const HotkeyChord& hotkey,
                std::function<void()> on_takeover)
      : watch_(std::move(watch)), takeover_(hotkey, std::move(on_takeover)) {}

  std::unique_ptr<UserInputWatch> watch_;
  UserTakeover takeover_;
};

}  // namespace lansuo
