// Recording load: 5,000 events (pointer moves, each to a place of its own,
// and key presses and releases) injected by XTest as fast as the server takes
// them, recorded through the X11 hooks, the recording handlers and the
// RecordBuffer, as a recording from F8 to F8 is. A bare RECORD listener on
// the same server, at the same time, is the reference count. Prints how many
// were recorded, whether in order, and the ratios to what was sent and to
// what the reference saw.
//
//   bench_recording_load [--events N]
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/system_clock.h"
#include "platform/x11/x11_platform.h"
#include "record/hook_registry.h"
#include "record/record_buffer.h"
#include "record/recording.h"
#include "record_observer.h"
#include "script/cipher.h"
#include "script/lines.h"
#include "support/xvfb.h"

namespace lansuo {
namespace {

using Steady = std::chrono::steady_clock;

// Event i: a key down and up for every tenth pair, else a move to a place
// of its own. Returns the line the recording should hold for it.
std::string Inject(Display* d, KeyCode a, size_t i) {
  switch (i % 10) {
    case 8:
      XTestFakeKeyEvent(d, a, True, CurrentTime);
      return "101,65";
    case 9:
      XTestFakeKeyEvent(d, a, False, CurrentTime);
      return "102,65";
    default: {
      const int x = static_cast<int>(10 + i % 1000);
      const int y = static_cast<int>(10 + i / 1000 * 2);
      XTestFakeMotionEvent(d, 0, x, y, CurrentTime);
      return "124," + std::to_string(x) + "," + std::to_string(y);
    }
  }
}

// The event lines of a recording's text (every other line is a delay).
std::vector<std::string> EventLines(std::string_view plaintext) {
  std::vector<std::string> events;
  const std::vector<std::string_view> lines = SplitLines(plaintext);
  for (size_t i = 0; i < lines.size(); i += 2) events.emplace_back(lines[i]);
  return events;
}

// How much of `want` is found in `got` in order (greedy), and whether `got`
// is exactly `want`.
size_t InOrder(const std::vector<std::string>& want, const std::vector<std::string>& got) {
  size_t matched = 0;
  for (const std::string& line : got) {
    if (matched < want.size() && line == want[matched]) ++matched;
  }
  return matched;
}

}  // namespace
}  // namespace lansuo

int main(int argc, char** argv) {
  using namespace lansuo;
  size_t events = 5000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--events") == 0) events = std::strtoul(argv[i + 1], nullptr, 10);
  }
  XInitThreads();
  testing::Xvfb server(testing::Xvfb::Screen(1920, 1080));
  if (!server.running()) {
    std::fprintf(stderr, "%s\n", server.error().c_str());
    return 1;
  }
  std::string error;
  auto hooks = OpenX11InputHooks(server.display(), &error);
  if (!hooks) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  Display* input = XOpenDisplay(server.display().c_str());
  bench::RecordObserver reference(server.display());
  if (!input || !reference.Start()) {
    std::fprintf(stderr, "cannot watch %s\n", server.display().c_str());
    return 1;
  }
  const KeyCode a = XKeysymToKeycode(input, XK_a);

  SystemClock clock;
  RecordBuffer buffer(clock);
  HookRegistry registry(*hooks);
  const RecordingStarted started = StartRecording(buffer, registry);
  if (!started.mouse || !started.keyboard) {
    std::fprintf(stderr, "the hooks could not be installed\n");
    return 1;
  }

  std::vector<std::string> want;
  want.reserve(events);
  const auto sent_at = Steady::now();
  for (size_t i = 0; i < events; ++i) want.push_back(Inject(input, a, i));
  XSync(input, False);
  const auto reached_at = Steady::now();

  // The recording ends (as at F8) once everything has come or 10 s passed.
  const auto give_up = reached_at + std::chrono::seconds(10);
  while (EventLines(buffer.content()).size() < events && Steady::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto recorded_at = Steady::now();
  registry.RemoveMouseHook();
  registry.RemoveKeyboardHook();
  const std::vector<std::string> got = EventLines(FileCipher(buffer.TakeEnciphered(), ScriptKey()));
  const std::vector<bench::ServerEvent> seen = reference.Stop();
  XCloseDisplay(input);

  const size_t matched = InOrder(want, got);
  const auto ms = [](auto d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  std::printf("recording load: %zu events (moves and key presses) sent by XTest, at the server "
              "after %.1f ms\n",
              events, ms(reached_at - sent_at));
  std::printf("  recorded through hooks + RecordBuffer: %zu lines, %zu of them in order, "
              "%zu lost, %zu added (all in %.1f ms after the burst)\n",
              got.size(), matched, events - matched, got.size() - matched,
              ms(recorded_at - reached_at));
  std::printf("  bare RECORD listener (reference) saw: %zu device events\n", seen.size());
  std::printf("ratios: recorded/sent %.4f, recorded/reference %.4f; %s\n",
              events ? static_cast<double>(matched) / static_cast<double>(events) : 1.0,
              seen.empty() ? 0.0 : static_cast<double>(matched) / static_cast<double>(seen.size()),
              matched == events && got.size() == events ? "all recorded, in order, none lost"
                                                        : "NOT all recorded in order");
  return 0;
}
