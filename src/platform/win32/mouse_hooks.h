#pragma once

#include <atomic>

namespace lansuo::win32 {

// How many low-level mouse hooks this program has installed now: the input
// sink works round a Wine fault while there is one (input_sink.cpp).
inline std::atomic<int> installed_mouse_hooks{0};

}  // namespace lansuo::win32
