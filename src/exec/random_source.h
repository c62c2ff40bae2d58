#pragma once

#include <cstdint>
#include <random>

namespace lansuo {

// Where the executor's random draws come from (hold pauses, the random part
// of waits). One source per run, so a seed fixes every draw of that run.
class RandomSource {
 public:
  virtual ~RandomSource() = default;

  // A whole number from `low` to `high`, both included; `low` <= `high`.
  virtual int32_t Between(int32_t low, int32_t high) = 0;
};

// The pseudo-random source of real runs: the standard 64-bit Mersenne
// twister, whose sequence is the same on every platform for one seed.
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(uint64_t seed) : engine_(seed) {}
  int32_t Between(int32_t low, int32_t high) override;

 private:
  std::mt19937_64 engine_;
};

}  // namespace lansuo
