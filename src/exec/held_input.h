#pragma once

#include <cstdint>
#include <vector>

#include "platform/input_sink.h"

namespace lansuo {

// The sink of one run: passes every record on and keeps account of the keys
// and mouse buttons that the run pressed and has not released, so that a run
// that ends (stopped, or done) never leaves the user's desktop with a held
// Ctrl or a button in the middle of a drag.
class HeldInputSink : public InputSink {
 public:
  explicit HeldInputSink(InputSink& inner) : inner_(inner) {}

  void Send(const InputRecord& record) override;
  uint16_t ScanCode(uint8_t vk) override { return inner_.ScanCode(vk); }

  // Sends the release of each key and button still down, the last pressed
  // first, and forgets them. Nothing else is sent.
  void ReleaseAll();

  // How many records have gone through; a pass that changes nothing here and
  // pauses nothing is idle.
  uint64_t sent() const { return sent_; }

 private:
  InputSink& inner_;
  std::vector<InputRecord> releases_;  // the record that releases each held one
  uint64_t sent_ = 0;
};

}  // namespace lansuo
