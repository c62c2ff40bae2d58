#pragma once

namespace lansuo {

class Beeper {
 public:
  virtual ~Beeper() = default;

  // Plays a tone without blocking the caller; silence is never an error.
  virtual void Beep(int frequency_hz, int duration_ms) = 0;
};

}  // namespace lansuo
