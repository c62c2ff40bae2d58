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
};

}  // namespace lansuo::testing
