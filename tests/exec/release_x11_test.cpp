// A run stopped while it holds a key and a button, on a real X server: when
// the run has ended, the server reports neither down.
// GoogleTest comes before the X11 headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <thread>

#include "exec/executor.h"
#include "exec/random_source.h"
#include "fakes/fake_screen.h"
#include "platform/system_clock.h"
#include "platform/x11/x11_platform.h"
#include "support/temp_dir.h"
#include "support/x_client.h"
#include "support/xvfb.h"

namespace lansuo {
namespace {

using namespace std::chrono_literals;

struct Held {
  bool ctrl = false;
  bool button = false;
};

Held WhatIsDown(testing::XClient& x) {
  char keys[32];
  XQueryKeymap(x.get(), keys);
  const KeyCode ctrl = XKeysymToKeycode(x.get(), XK_Control_L);
  Window root, child;
  int rx, ry, wx, wy;
  unsigned int mask = 0;
  XQueryPointer(x.get(), x.root(), &root, &child, &rx, &ry, &wx, &wy, &mask);
  return {(keys[ctrl / 8] & (1 << (ctrl % 8))) != 0, (mask & Button1Mask) != 0};
}

TEST(ReleaseOnStop, NothingStaysDownOnTheDesktop) {
  testing::Xvfb server;
  testing::XClient x(server.display());
  ASSERT_TRUE(x.get());
  std::string error;
  auto sink = OpenX11InputSink(server.display(), &error);
  ASSERT_TRUE(sink) << error;
  testing::TempDir dir;
  testing::FakeScreen screen;
  SeededRandom random(1);
  SystemClock clock;
  std::stop_source stop;
  RunSetup setup{.sink = *sink, .clock = clock, .screen = screen, .random = random,
                 .data_root = dir.path(), .stop = stop.get_token()};

  // Ctrl down, the left button down, then a wait of an hour: a drag with Ctrl.
  std::jthread run([&](std::stop_token) {
    RunRepeatedly(setup, "101,17|125|126|160,3600000|102,17", dir.path(),
                  ScriptKind::kRecording, kUntilStopped);
  });
  ASSERT_TRUE(testing::WaitFor(
      [&] {
        Held held = WhatIsDown(x);
        return held.ctrl && held.button;
      },
      30s))
      << "the run did not press Ctrl and the button";
  stop.request_stop();
  run.join();
  ASSERT_TRUE(testing::WaitFor(
      [&] {
        Held held = WhatIsDown(x);
        return !held.ctrl && !held.button;
      },
      30s))
      << "Ctrl or the button is still down after the stop";
}

}  // namespace
}  // namespace lansuo
