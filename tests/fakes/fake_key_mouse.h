#pragma once

#include <stop_token>

#include "exec/key_mouse.h"
#include "exec/pacer.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_input_sink.h"
#include "fakes/fake_picture_search.h"
#include "fakes/fake_random.h"
#include "fakes/fake_screen.h"

namespace lansuo::testing {

// A KeyMouse over the fakes: records what it sends, runs on virtual time,
// finds what the test scripts into `search`.
struct FakeKeyMouse {
  FakeInputSink sink;
  FakeScreen screen;
  FakeClock clock;
  Pacer pacer{clock, std::stop_token()};
  FakeRandom random;
  FakePictureSearch search;
  KeyMouse key_mouse{sink, screen, pacer, random, search};
};

}  // namespace lansuo::testing
