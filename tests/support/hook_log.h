#pragma once

// What a platform's input hooks delivered (any backend).
#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/input_hooks.h"

namespace lansuo::testing {

// What the hooks delivered, in order, as seen from the test's thread.
struct HookLog {
  std::mutex mutex;
  std::vector<RawMouseEvent> mouse;
  std::vector<RawKeyEvent> keys;

  InputHooks::MouseCallback MouseHandler() {
    return [this](const RawMouseEvent& e) {
      std::lock_guard lock(mutex);
      mouse.push_back(e);
    };
  }
  InputHooks::KeyCallback KeyHandler() {
    return [this](const RawKeyEvent& e) {
      std::lock_guard lock(mutex);
      keys.push_back(e);
    };
  }
  size_t MouseCount() {
    std::lock_guard lock(mutex);
    return mouse.size();
  }
  size_t KeyCount() {
    std::lock_guard lock(mutex);
    return keys.size();
  }
  // Whether any event delivered so far satisfies `pred`.
  template <typename Pred>
  bool SawMouse(Pred pred) {
    std::lock_guard lock(mutex);
    for (const RawMouseEvent& e : mouse) {
      if (pred(e)) return true;
    }
    return false;
  }
  template <typename Pred>
  bool SawKey(Pred pred) {
    std::lock_guard lock(mutex);
    for (const RawKeyEvent& e : keys) {
      if (pred(e)) return true;
    }
    return false;
  }
};

}  // namespace lansuo::testing
