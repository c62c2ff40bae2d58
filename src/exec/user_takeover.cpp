/*
 * Watches the user's input during a run and calls back once when the user takes over. UserTakeover
 * adds up the user's pointer moves since the last injected move, and TakeoverWatch owns the input
 * watch that feeds it.
 */
#include "exec/user_takeover.h"

#include "base/virtual_keys.h"

namespace lansuo {
namespace {

bool IsModifierKey(uint8_t vk) {
  switch (vk) {
    case kVkShift:
    case kVkCtrl:
    case kVkAlt:
    case kVkLeftShift:
    case kVkRightShift:
    case kVkLeftCtrl:
    case kVkRightCtrl:
    case kVkLeftAlt:
    case kVkRightAlt:
    case kVkLeftWindows:
    case kVkRightWindows:
      return true;
    default:
      return false;
  }
}

}  // namespace

void UserTakeover::Notice(const UserInputEvent& event) {
  // Once taken, every later event is ignored.
  if (taken_) return;
  using Kind = UserInputEvent::Kind;
  switch (event.kind) {
    case Kind::kInjectedMove:
      dx_ = 0;
      dy_ = 0;
      return;
    case Kind::kUserMove: {
      dx_ += event.dx;
      dy_ += event.dy;
      // Squared distance against 8 * 8 = 64, with no square root: a move of (6, 6) gives 72 and
      // takes over; (5, 6) gives 61 and does not.
      constexpr int64_t kLimit = int64_t{kTakeoverMovePixels} * kTakeoverMovePixels;
      if (dx_ * dx_ + dy_ * dy_ > kLimit) Take();
      return;
    }
    case Kind::kUserButton:
      Take();
      return;
    case Kind::kUserKey:
      // A key with code 0 always takes over.
      if (event.vk != 0 && (event.vk == hotkey_.vk || IsModifierKey(event.vk))) return;
      Take();
      return;
  }
}

void UserTakeover::Take() {
  // The atomic exchange lets only the first call run the callback.
  if (taken_.exchange(true)) return;
  if (on_takeover_) on_takeover_();
}

std::unique_ptr<TakeoverWatch> TakeoverWatch::Start(std::unique_ptr<UserInputWatch> watch,
                                                    const HotkeyChord& hotkey,
                                                    std::function<void()> on_takeover,
                                                    std::string* error) {
  if (!watch) return nullptr;
  std::unique_ptr<TakeoverWatch> started(
      new TakeoverWatch(std::move(watch), hotkey, std::move(on_takeover)));
  // The callback keeps a pointer into the heap object; the destructor stops the watch before the
  // members go.
  UserTakeover* takeover = &started->takeover_;
  if (!started->watch_->Start([takeover](const UserInputEvent& event) { takeover->Notice(event); })) {
    // The error line is written only when a pointer is given; a null watch at the top returns null
    // without one.
    if (error) *error = "cannot watch the user's input";
    return nullptr;
  }
  return started;
}

}  // namespace lansuo
