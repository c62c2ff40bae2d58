/*
 * Turns the global hooks' raw events into UserInputWatch events, sorting each by the system's
 * injected flags before calling the stored callback on the hooks' thread. Start installs the mouse
 * hook, then the keyboard hook; Stop removes both. Mouse moves are reported as deltas from the
 * previous event's point.
 */
#include "platform/hooks_user_input.h"

namespace lansuo {

bool HooksUserInput::Start(Callback callback) {
  // Starting twice, or without hooks, is refused.
  if (started_ || !hooks_) return false;
  callback_ = std::move(callback);
  have_point_ = false;
  if (!hooks_->InstallMouse([this](const RawMouseEvent& event) { OnMouse(event); })) return false;
  // If the keyboard hook fails, the mouse hook is removed again, so a failed Start leaves no hook
  // installed.
  if (!hooks_->InstallKeyboard([this](const RawKeyEvent& event) { OnKey(event); })) {
    hooks_->RemoveMouse();
    return false;
  }
  started_ = true;
  return true;
}

void HooksUserInput::Stop() {
  if (!started_) return;
  hooks_->RemoveMouse();
  hooks_->RemoveKeyboard();
  started_ = false;
}

void HooksUserInput::OnMouse(const RawMouseEvent& event) {
  const bool injected = (event.flags & kHookMouseInjected) != 0;
  if (event.message == kWmMouseMove) {
    UserInputEvent told;
    told.kind = injected ? UserInputEvent::Kind::kInjectedMove : UserInputEvent::Kind::kUserMove;
    // E.g. a last point of (100, 50) and a user move to (103, 48) give dx 3 and dy -2.
    told.dx = have_point_ ? event.x - last_x_ : 0;
    told.dy = have_point_ ? event.y - last_y_ : 0;
    const bool first = !have_point_;
    have_point_ = true;
    last_x_ = event.x;
    last_y_ = event.y;
    if (injected || !first) callback_(told);
    return;
  }
  if (injected) return;
  switch (event.message) {
    case kWmLButtonDown:
    case kWmRButtonDown:
    case kWmMButtonDown:
    case kWmXButtonDown:
    case kWmMouseWheel:
    case kWmMouseHWheel:
      callback_({.kind = UserInputEvent::Kind::kUserButton});
      break;
    default:
      break;
  }
}

void HooksUserInput::OnKey(const RawKeyEvent& event) {
  // Key releases and injected keys are dropped; the virtual key is cut to 8 bits.
  if ((event.flags & (kHookKeyInjected | kHookKeyUp)) != 0) return;
  callback_({.kind = UserInputEvent::Kind::kUserKey, .vk = static_cast<uint8_t>(event.vk_code)});
}

}  // namespace lansuo
