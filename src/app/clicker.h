#pragma once

#include <cstdint>
#include <stop_token>
#include <string_view>

#include "platform/clock.h"
#include "platform/input_sink.h"

namespace lansuo::app {

// The click interval typed in the clicker page, in whole milliseconds:
// full-width digits, signs and blanks count as their ASCII forms, then the
// usual integer rule ("0.1" gives 0, "1.9" gives 1, "abc" gives 0).
int32_t ReadClickInterval(std::string_view text);

// Clicks the left button where the pointer is, one press-and-release record
// per click, then waits `interval_ms`; until a stop is requested.
void ClickerLoop(InputSink& sink, Clock& clock, int32_t interval_ms, std::stop_token stop);

}  // namespace lansuo::app
