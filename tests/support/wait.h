#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace lansuo::testing {

// Waits up to `limit` for `done`, polling every millisecond. For what happens
// in another process or on the X server; core tests use virtual time instead.
inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

}  // namespace lansuo::testing
