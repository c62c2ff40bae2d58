/*
 * Converts a time to local broken-down time with the reentrant localtime_r.
 */
#include <time.h>

#include "base/local_time.h"

namespace lansuo {

std::tm LocalTime(std::time_t t) {
  std::tm local{};
  if (!localtime_r(&t, &local)) return std::tm{};
  return local;
}

}  // namespace lansuo
