#pragma once

#include <cstdint>
#include <functional>

namespace lansuo {

// One piece of the desktop's input, told apart by where it came from: the
// input injected through the system's injection path (this program's runs,
// and on X11 any other client's XTEST input, which the server cannot tell
// apart) or the user's own devices.
struct UserInputEvent {
  enum class Kind {
    kInjectedMove,  // the pointer moved by injected input
    kUserMove,      // the user's device moved the pointer by (dx, dy) pixels
    kUserButton,    // a button or wheel of the user's device
    kUserKey,       // a key of the user's keyboard went down
  };
  Kind kind = Kind::kInjectedMove;
  int32_t dx = 0;
  int32_t dy = 0;
  uint8_t vk = 0;  // kUserKey: the key's virtual-key code, 0 when it has none
};

// Watches the whole desktop's input and tells each piece apart. Events are
// handed over on the watcher's own thread, one at a time; the handler must
// return quickly and may only request something (a stop).
class UserInputWatch {
 public:
  virtual ~UserInputWatch() = default;

  using Callback = std::function<void(const UserInputEvent&)>;

  // Starts watching; returns once no later input can be missed. False when
  // the desktop cannot tell its devices apart or the watch cannot start.
  virtual bool Start(Callback callback) = 0;
  // Stops; once it returns the handler runs no more. Also done on destruction.
  virtual void Stop() = 0;
};

}  // namespace lansuo
