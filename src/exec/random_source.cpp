#include "exec/random_source.h"

namespace lansuo {

int32_t SeededRandom::Between(int32_t low, int32_t high) {
  if (high <= low) return low;
  // The range holds at most 2^32 values, so the remainder's bias is below
  // 2^-32: far below anything a pause could show.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
  return static_cast<int32_t>(low + static_cast<int64_t>(engine_() % span));
}

}  // namespace lansuo
