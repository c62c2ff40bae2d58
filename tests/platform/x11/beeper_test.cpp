// GoogleTest comes before the X11 headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <utility>
#include <vector>

#include "platform/x11/x11_platform.h"
#include "support/x_client.h"
#include "support/xvfb.h"

namespace lansuo {
namespace {

using testing::XClient;
using testing::Xvfb;
using namespace std::chrono_literals;

// Without a sound card the beep is the display's bell. The fixture listens to
// the bells rung on its own X server.
class BellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::filesystem::exists("/dev/snd")) {
      GTEST_SKIP() << "this machine plays the tone through ALSA";
    }
    ASSERT_TRUE(server_.running()) << server_.error();
    ASSERT_NE(listener_.get(), nullptr);
    int opcode = 0, error_base = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    ASSERT_TRUE(
        XkbQueryExtension(listener_.get(), &opcode, &bell_event_, &error_base, &major, &minor));
    XkbSelectEvents(listener_.get(), XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    XGetKeyboardControl(listener_.get(), &before_);
    XSync(listener_.get(), False);
  }

  struct Bell {
    int pitch = -1, duration = -1;
    bool operator==(const Bell&) const = default;
    friend void PrintTo(const Bell& bell, std::ostream* out) {
      *out << "{pitch " << bell.pitch << ", " << bell.duration << " ms}";
    }
  };
  // The next bell rung, waiting for it; {-1, -1} when none comes.
  Bell NextBell() {
    XEvent event;
    if (!listener_.NextEventOf({bell_event_}, &event)) return {};
    const auto& bell = reinterpret_cast<const XkbBellNotifyEvent&>(event);
    return {bell.pitch, bell.duration};
  }
  // Every bell rung so far that was not taken yet. Call it once the beeper
  // is gone: its threads have rung what they were going to ring, and the
  // round trip brings their events in.
  std::vector<Bell> RestOfTheBells() {
    XSync(listener_.get(), False);
    std::vector<Bell> bells;
    while (XPending(listener_.get()) > 0) {
      XEvent event;
      XNextEvent(listener_.get(), &event);
      if (event.type != bell_event_) continue;
      const auto& bell = reinterpret_cast<const XkbBellNotifyEvent&>(event);
      bells.push_back({bell.pitch, bell.duration});
    }
    return bells;
  }

  Xvfb server_;
  XClient listener_{server_.display()};
  int bell_event_ = 0;
  XKeyboardState before_{};
};

// The bell rings at the tone's pitch and length (the protocol's 16 bits at
// most); the caller never waits for it, and the bell settings are put back.
TEST_F(BellTest, RingsAtThePitchAndLengthWithoutBlockingAndPutsTheSettingsBack) {
  auto beeper = MakeX11Beeper(server_.display());
  auto start = std::chrono::steady_clock::now();
  beeper->Beep(532, 20000);  // a long tone: a caller that waited would wait 20 s
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(NextBell(), (Bell{532, 20000}));

  beeper->Beep(532, 200);
  EXPECT_EQ(NextBell(), (Bell{532, 200}));
  beeper->Beep(40000, 50000);
  EXPECT_EQ(NextBell(), (Bell{32767, 32767}));

  beeper.reset();  // waits for the beep threads
  XKeyboardState after;
  XGetKeyboardControl(listener_.get(), &after);
  EXPECT_EQ(after.bell_pitch, before_.bell_pitch);
  EXPECT_EQ(after.bell_duration, before_.bell_duration);
}

// A pitch or a length of 0 or less plays nothing: no bell rings for it, and
// the beeps around it ring as asked.
TEST_F(BellTest, ARefusedPitchOrLengthRingsNothing) {
  auto beeper = MakeX11Beeper(server_.display());
  beeper->Beep(440, 100);
  EXPECT_EQ(NextBell(), (Bell{440, 100}));
  for (auto [pitch, length] : {std::pair{0, 200}, {-532, 200}, {532, 0}, {532, -1}, {0, 0}}) {
    beeper->Beep(pitch, length);
  }
  beeper->Beep(660, 150);
  beeper.reset();
  EXPECT_EQ(RestOfTheBells(), (std::vector<Bell>{{660, 150}}));
}

// With neither a display nor a sound card the beep is silent: the caller
// neither waits for it nor fails, and the beeper goes at once.
TEST(BeeperTest, NoDisplayAndNoSoundIsSilenceWithoutWaiting) {
  auto beeper = MakeX11Beeper(":999");
  const auto start = std::chrono::steady_clock::now();
  beeper->Beep(532, 20000);
  beeper->Beep(0, 200);
  beeper->Beep(532, -1);
  beeper.reset();  // a tone still playing stops now
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

}  // namespace
}  // namespace lansuo
