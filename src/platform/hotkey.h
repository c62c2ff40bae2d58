#pragma once

#include <functional>

namespace lansuo {

// The one system-wide hotkey (F8, no modifiers).
class Hotkey {
 public:
  virtual ~Hotkey() = default;

  // Registers the key; `on_press` is called once per physical press, on a
  // thread of the implementation's choosing (callers queue it to their own).
  virtual bool Register(std::function<void()> on_press) = 0;
  virtual void Unregister() = 0;

  // While on, F8 is taken whatever modifiers are held as well (a run that
  // holds Ctrl must still be stoppable); while off, only F8 alone, so
  // Ctrl+F8 and the like stay free for other programs. Off at first; the
  // setting outlasts Unregister and applies to the next Register.
  virtual void SetAnyModifiers(bool on) = 0;
};

}  // namespace lansuo
