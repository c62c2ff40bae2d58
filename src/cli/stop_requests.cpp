#include "cli/stop_requests.h"

#include <condition_variable>
#include <mutex>

#include "platform/desktop.h"

namespace lansuo::cli {

void StopRequests::Wait() {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // The token's stop callback wakes the wait, whoever requests the stop.
  wake.wait(lock, source_.get_token(), [] { return false; });
}

std::unique_ptr<Hotkey> StopOnF8(std::stop_source source, std::string* error) {
  OnDesktopLost([source]() mutable { source.request_stop(); });
  auto hotkey = OpenDesktopHotkey(error);
  if (!hotkey) return nullptr;
  // A run that holds Ctrl, Shift or Alt must still stop on F8.
  hotkey->SetAnyModifiers(true);
  if (!hotkey->Register([source]() mutable { source.request_stop(); })) {
    if (error) *error = "cannot take the F8 key: another program holds it";
    return nullptr;
  }
  return hotkey;
}

}  // namespace lansuo::cli
