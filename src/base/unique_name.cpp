#include "base/unique_name.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <ctime>

#include "base/local_time.h"
#include "base/md5.h"

namespace lansuo {

std::string UniqueNameFrom(std::string_view date_time, uint64_t uptime_ms) {
  std::string text(date_time);
  text += std::to_string(uptime_ms);
  std::string name = Md5Hex(text).substr(2, 13);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

std::string UniqueName() {
  static std::atomic<uint64_t> last_ms{0};
  uint64_t now_ms = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now().time_since_epoch())
          .count());
  // The uptime only moves forward here, so a second name within the same
  // millisecond (two pictures added quickly) still differs from the first.
  uint64_t prev = last_ms.load();
  uint64_t ms;
  do {
    ms = now_ms > prev ? now_ms : prev + 1;
  } while (!last_ms.compare_exchange_weak(prev, ms));

  std::time_t t = std::time(nullptr);
  const std::tm local = LocalTime(t);
  char date_time[32];
  std::strftime(date_time, sizeof date_time, "%Y-%m-%d %H:%M:%S", &local);
  return UniqueNameFrom(date_time, ms);
}

}  // namespace lansuo
