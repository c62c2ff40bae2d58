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
};

}  // namespace lansuo
