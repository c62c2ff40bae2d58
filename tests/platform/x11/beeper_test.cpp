// GoogleTest comes before the X11 headers, whose macros (None, Bool) clash with it.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>

#include <filesystem>

#include "platform/x11/x11_platform.h"
#include "support/x_client.h"
#include "support/xvfb.h"

namespace lansuo {
namespace {

using testing::XClient;
using testing::Xvfb;
using namespace std::chrono_literals;

// Without a sound card the beep is the display's bell, at the tone's pitch
// and length; the caller never waits for it, and the bell settings are put
// back.
TEST(BeeperTest, WithoutASoundCardTheBellRingsAtThePitchAndLength) {
  if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine plays the tone through ALSA";
  Xvfb server;
  ASSERT_TRUE(server.running()) << server.error();
  XClient listener(server.display());
  int opcode = 0, event_base = 0, error_base = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  ASSERT_TRUE(XkbQueryExtension(listener.get(), &opcode, &event_base, &error_base, &major, &minor));
  XkbSelectEvents(listener.get(), XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
  XKeyboardState before;
  XGetKeyboardControl(listener.get(), &before);
  XSync(listener.get(), False);

  auto beeper = MakeX11Beeper(server.display());
  auto start = std::chrono::steady_clock::now();
  beeper->Beep(532, 20000);  // a long tone: a caller that waited would wait 20 s
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);

  XEvent event;
  ASSERT_TRUE(listener.NextEventOf({event_base}, &event));
  auto& bell = reinterpret_cast<XkbBellNotifyEvent&>(event);
  EXPECT_EQ(bell.pitch, 532);
  EXPECT_EQ(bell.duration, 20000);

  beeper->Beep(532, 200);
  ASSERT_TRUE(listener.NextEventOf({event_base}, &event));
  EXPECT_EQ(bell.pitch, 532);
  EXPECT_EQ(bell.duration, 200);
  beeper.reset();  // waits for the beep threads
  XKeyboardState after;
  XGetKeyboardControl(listener.get(), &after);
  EXPECT_EQ(after.bell_pitch, before.bell_pitch);
  EXPECT_EQ(after.bell_duration, before.bell_duration);
}

TEST(BeeperTest, NoDisplayAndNoSoundIsSilence) {
  auto beeper = MakeX11Beeper(":999");
  beeper->Beep(532, 200);
  beeper->Beep(0, 200);
  beeper->Beep(532, -1);
  beeper.reset();
  SUCCEED();
}

}  // namespace
}  // namespace lansuo
