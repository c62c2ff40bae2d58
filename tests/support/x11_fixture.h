#pragma once

// What the tests of the X11 platform share: an X server of the test's own
// with a plain client on it, and the opening of a platform piece on that
// server. Include after <gtest/gtest.h>: Xlib's macros break its headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "support/x_client.h"
#include "support/xvfb.h"

namespace lansuo::testing {

// A piece of the platform opened on `server` by `open`, which takes the
// display's name, the error out-parameter and then `args`. Null when it
// cannot be opened; the test has then failed with the reason (or, when the
// server did not start, is left to say so).
template <typename Open, typename... Args>
auto OpenOn(const Xvfb& server, Open open, Args&&... args) {
  std::invoke_result_t<Open, const std::string&, std::string*, Args...> piece;
  if (!server.running()) return piece;  // an empty name would be $DISPLAY
  std::string error;
  piece = open(server.display(), &error, std::forward<Args>(args)...);
  EXPECT_TRUE(piece) << error;
  return piece;
}

// A test on an X server of its own, with a client of the test's own on it:
// to inject input the way other programs do and to look at what the server
// did. A fixture opens what it tests in its members' initializers,
//   std::unique_ptr<Hotkey> hotkey_ = OpenOn(server_, OpenX11Hotkey);
// and SetUp ends the test before its body when that failed.
class XServerTest : public ::testing::Test {
 protected:
  XServerTest() = default;
  explicit XServerTest(const Xvfb::Options& options) : server_(options) {}

  void SetUp() override {
    ASSERT_TRUE(server_.running()) << server_.error();
    ASSERT_FALSE(HasFailure()) << "the fixture could not open what the test needs";
    client_ = std::make_unique<XClient>(server_.display());
    ASSERT_NE(client_->get(), nullptr) << "cannot open the X display " << server_.display();
  }

  // Input from another program, as xdotool would send it. Nothing waits for
  // the server until Sync.
  void Motion(int x, int y) { XTestFakeMotionEvent(client_->get(), 0, x, y, CurrentTime); }
  void Button(unsigned int button, bool press) {
    XTestFakeButtonEvent(client_->get(), button, press, CurrentTime);
  }
  void Key(KeySym keysym, bool press) {
    XTestFakeKeyEvent(client_->get(), XKeysymToKeycode(client_->get(), keysym), press,
                      CurrentTime);
  }
  // Returns once the server has handled everything sent so far.
  void Sync() { XSync(client_->get(), False); }

  Xvfb server_;
  std::unique_ptr<XClient> client_;
};

}  // namespace lansuo::testing
