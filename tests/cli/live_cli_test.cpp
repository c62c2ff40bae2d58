// lansuo-cli run, record and find on an X server of the test's own, driven
// from outside: XTest input from the test as a second client, the pointer
// and a window's events read back from the server.
#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool, ...) would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "imagesearch/test_pictures.h"
#include "script/cipher.h"
#include "script/lines.h"
#include "script/script_file.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "support/x_client.h"
#include "support/x_monitors.h"
#include "support/xvfb.h"

namespace lansuo {
namespace {

using testing::TempDir;
using testing::WaitFor;
using testing::XClient;
using testing::Xvfb;
using namespace std::chrono_literals;

// lansuo-cli started with DISPLAY set to `display` (unset when empty); both
// of its outputs go to files as they come, so a test can wait for a line.
class Cli {
 public:
  // `extra_env`: "NAME=VALUE" words put in its environment as well.
  Cli(const std::string& display, const std::vector<std::string>& args,
      const std::vector<std::string>& extra_env = {}) {
    testing::ChildOptions options{.output_folder = io_.path()};
    if (display.empty()) {
      options.unset_env = {"DISPLAY"};
    } else {
      options.env.emplace_back("DISPLAY", display);
    }
    for (const std::string& word : extra_env) {
      const size_t equals = word.find('=');
      options.env.emplace_back(word.substr(0, equals), word.substr(equals + 1));
    }
    child_ = testing::ChildProcess(LANSUO_CLI, args, options);
  }

  // Whether `line` has come on standard error within `timeout`.
  bool WaitForErrorLine(const std::string& line, std::chrono::milliseconds timeout = 10s) {
    return WaitFor(
        [&] {
          Read();
          return err_.find(line + "\n") != std::string::npos;
        },
        timeout);
  }

  // The exit code once the program has ended (-1 for a signal), nullopt when
  // it still runs after `timeout`.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = 10s) {
    std::optional<int> code = child_.WaitForExit(timeout);
    Read();
    return code;
  }

  void Signal(int signal) { child_.Signal(signal); }
  // Its outputs as the last wait found them.
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  void Read() {
    out_ = child_.out();
    err_ = child_.err();
  }

  TempDir io_;
  testing::ChildProcess child_;
  std::string out_, err_;
};

constexpr const char* kRunning = "running; press F8 to stop";
constexpr const char* kRecording = "recording; press F8 to stop";

class LiveCli : public ::testing::Test {
 protected:
  LiveCli() = default;
  explicit LiveCli(const Xvfb::Options& options) : server_(options) {}

  void SetUp() override {
    ::unsetenv(kScriptKeyVariable);
    ASSERT_TRUE(server_.running()) << server_.error();
    input_ = std::make_unique<XClient>(server_.display());
    ASSERT_NE(input_->get(), nullptr);
  }

  std::unique_ptr<Cli> Start(const std::vector<std::string>& args,
                             const std::vector<std::string>& extra_env = {}) {
    return std::make_unique<Cli>(server_.display(), args, extra_env);
  }
  std::string Recording(std::string_view plaintext) {
    std::string path = dir_ / "r.l";
    EXPECT_TRUE(WriteScriptFile(path, plaintext));
    return path;
  }

  // Input from another program, as xdotool would send it.
  void Motion(int x, int y) { XTestFakeMotionEvent(input_->get(), 0, x, y, CurrentTime); }
  void Button(unsigned int button) {
    XTestFakeButtonEvent(input_->get(), button, True, CurrentTime);
    XTestFakeButtonEvent(input_->get(), button, False, CurrentTime);
  }
  void Key(KeySym keysym) {
    KeyCode code = XKeysymToKeycode(input_->get(), keysym);
    XTestFakeKeyEvent(input_->get(), code, True, CurrentTime);
    XTestFakeKeyEvent(input_->get(), code, False, CurrentTime);
  }
  void Sync() { XSync(input_->get(), False); }
  bool Held(KeySym keysym) {
    char keys[32];
    XQueryKeymap(input_->get(), keys);
    KeyCode code = XKeysymToKeycode(input_->get(), keysym);
    return (keys[code / 8] >> (code % 8)) & 1;
  }
  // Shows `picture` in a window of its own at (x, y) on the root window.
  bool Show(const testing::Pixels& picture, int x, int y) {
    Display* d = input_->get();
    Window window = input_->OpenWindow(x, y, picture.width, picture.height, 0);
    XImage* image = XCreateImage(d, DefaultVisual(d, DefaultScreen(d)),
                                 DefaultDepth(d, DefaultScreen(d)), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(picture.width),
                                 static_cast<unsigned>(picture.height), 32, 0);
    if (!image) return false;
    image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) *
                                                 static_cast<size_t>(picture.height)));
    for (int row = 0; row < picture.height; ++row) {
      for (int col = 0; col < picture.width; ++col) {
        const uint8_t* bgr = picture.At(col, row);
        XPutPixel(image, col, row,
                  (unsigned long)bgr[2] << 16 | (unsigned long)bgr[1] << 8 | bgr[0]);
      }
    }
    GC gc = XCreateGC(d, window, 0, nullptr);
    XPutImage(d, window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(picture.width),
              static_cast<unsigned>(picture.height));
    XSync(d, False);
    XFreeGC(d, gc);
    XDestroyImage(image);
    return true;
  }

  // The server goes away under the CLI; the test's own client leaves first.
  void EndServer() {
    input_.reset();
    server_.Stop();
  }

  Xvfb server_{Xvfb::Screen(1024, 768)};
  std::unique_ptr<XClient> input_;
  TempDir dir_;
};

// What a window saw, one word per event: "move X Y", "press B", "release B",
// "key K", "keyup K" (K the keysym's name).
std::vector<std::string> DrainEvents(XClient& client) {
  std::vector<std::string> seen;
  XEvent e;
  while (client.NextEvent(&e, 300ms)) {
    switch (e.type) {
      case MotionNotify:
        seen.push_back("move " + std::to_string(e.xmotion.x_root) + " " +
                       std::to_string(e.xmotion.y_root));
        break;
      case ButtonPress:
      case ButtonRelease:
        seen.push_back((e.type == ButtonPress ? "press " : "release ") +
                       std::to_string(e.xbutton.button));
        break;
      case KeyPress:
      case KeyRelease: {
        const char* name = XKeysymToString(XLookupKeysym(&e.xkey, 0));
        seen.push_back((e.type == KeyPress ? "key " : "keyup ") + std::string(name ? name : "?"));
        break;
      }
      default:
        break;
    }
  }
  return seen;
}

TEST_F(LiveCli, RunSendsTheRecordingToTheDisplayForItsPasses) {
  Window window = input_->OpenWindow(50, 50, 800, 600,
                                     PointerMotionMask | ButtonPressMask | ButtonReleaseMask |
                                         KeyPressMask | KeyReleaseMask);
  ASSERT_NE(window, 0u);
  const std::string file = Recording(
      "124,100,150|160,200|124,700,500|160,20|125|160,5|126|160,5|101,65|160,5|102,65|160,5");
  auto cli = Start({"run", file, "--loops", "2"});
  ASSERT_TRUE(WaitFor([&] { return input_->Pointer() == XClient::Point{100, 150}; }, 10s))
      << cli->err();
  ASSERT_TRUE(WaitFor([&] { return input_->Pointer() == XClient::Point{700, 500}; }));
  auto code = cli->WaitForExit();
  ASSERT_TRUE(code) << "two passes end the run";
  EXPECT_EQ(*code, 0) << cli->err();
  EXPECT_EQ(cli->err(), std::string(kRunning) + "\n");
  EXPECT_EQ(input_->Pointer(), (XClient::Point{700, 500}));

  const std::vector<std::string> pass = {"move 100 150", "move 700 500", "press 1", "release 1",
                                         "key a", "keyup a"};
  std::vector<std::string> want = pass;
  want.insert(want.end(), pass.begin(), pass.end());
  EXPECT_EQ(DrainEvents(*input_), want);
}

// An endless run (no --loops) ends at once on F8, SIGINT or SIGTERM, with 0.
TEST_F(LiveCli, RunStopsOnF8AndOnSignals) {
  const std::string file = Recording("124,200,200|160,20|124,300,300|160,20");
  for (const char* stop : {"F8", "SIGINT", "SIGTERM"}) {
    SCOPED_TRACE(stop);
    Motion(5, 5);
    Sync();
    auto cli = Start({"run", file});
    ASSERT_TRUE(cli->WaitForErrorLine(kRunning)) << cli->err();
    ASSERT_TRUE(WaitFor([&] { return input_->Pointer() == XClient::Point{300, 300}; }));
    if (std::string(stop) == "F8") {
      Key(XK_F8);
      Sync();
    } else {
      cli->Signal(std::string(stop) == "SIGINT" ? SIGINT : SIGTERM);
    }
    auto code = cli->WaitForExit(5s);
    ASSERT_TRUE(code) << "still running after " << stop;
    EXPECT_EQ(*code, 0) << cli->err();
  }
}

// Input through a second master device's XTEST slaves stands for a device of
// the user's: the server names it as another source than the XTEST devices
// that plain XTEST requests (the run's, and this test's) go through.
class SecondDevices {
 public:
  explicit SecondDevices(Display* display) : display_(display) {
    XIAddMasterInfo add{};
    add.type = XIAddMaster;
    add.name = const_cast<char*>("Second");
    add.send_core = True;
    add.enable = True;
    XIChangeHierarchy(display_, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&add), 1);
    XSync(display_, False);
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
      const std::string name = devices[i].name;
      if (name == "Second XTEST pointer") pointer_ = XOpenDevice(display_, devices[i].deviceid);
      if (name == "Second XTEST keyboard") keyboard_ = XOpenDevice(display_, devices[i].deviceid);
    }
    XIFreeDeviceInfo(devices);
  }
  ~SecondDevices() {
    if (pointer_) XCloseDevice(display_, pointer_);
    if (keyboard_) XCloseDevice(display_, keyboard_);
  }
  bool ok() const { return pointer_ && keyboard_; }

  void Move(int dx, int dy) {
    int axes[2] = {dx, dy};
    XTestFakeDeviceMotionEvent(display_, pointer_, True, 0, axes, 2, CurrentTime);
    XSync(display_, False);
  }
  void Key(KeySym keysym) {
    const unsigned int code = XKeysymToKeycode(display_, keysym);
    XTestFakeDeviceKeyEvent(display_, keyboard_, code, True, nullptr, 0, CurrentTime);
    XTestFakeDeviceKeyEvent(display_, keyboard_, code, False, nullptr, 0, CurrentTime);
    XSync(display_, False);
  }

 private:
  Display* display_;
  XDevice* pointer_ = nullptr;
  XDevice* keyboard_ = nullptr;
};

// With --stop-on-input the run's own moves, clicks and keys never stop it,
// nor does another client's XTEST input; a device of the user's moving the
// pointer or pressing a key stops it as F8 does.
TEST_F(LiveCli, RunStopsOnInputOnlyWhenTheUserTakesOver) {
  Window window = input_->OpenWindow(0, 0, 1024, 768,
                                     PointerMotionMask | ButtonPressMask | ButtonReleaseMask |
                                         KeyPressMask | KeyReleaseMask);
  ASSERT_NE(window, 0u);
  const std::string own = Recording(
      "124,100,150|160,20|124,900,700|160,20|125|160,5|126|160,5|101,65|160,5|102,65|160,5");
  auto done = Start({"run", own, "--loops", "3", "--stop-on-input"});
  auto code = done->WaitForExit();
  ASSERT_TRUE(code) << done->err();
  EXPECT_EQ(*code, 0) << done->err();
  const std::vector<std::string> pass = {"move 100 150", "move 900 700", "press 1", "release 1",
                                         "key a", "keyup a"};
  std::vector<std::string> want;
  for (int i = 0; i < 3; ++i) want.insert(want.end(), pass.begin(), pass.end());
  EXPECT_EQ(DrainEvents(*input_), want) << "every pass ran to its end";

  SecondDevices user(input_->get());
  ASSERT_TRUE(user.ok()) << "no second master device";
  const std::string endless = Recording("124,200,200|160,20|124,300,300|160,20");
  for (const char* takeover : {"move", "key"}) {
    SCOPED_TRACE(takeover);
    auto cli = Start({"run", endless, "--stop-on-input"});
    ASSERT_TRUE(cli->WaitForErrorLine(kRunning)) << cli->err();
    ASSERT_TRUE(WaitFor([&] { return input_->Pointer() == XClient::Point{300, 300}; }));
    Motion(600, 20);  // another client's XTEST input counts as injected
    Sync();
    ASSERT_TRUE(WaitFor([&] { return input_->Pointer() == XClient::Point{300, 300}; }))
        << "the run goes on after another client's move";
    if (std::string(takeover) == "move") {
      user.Move(20, 0);
    } else {
      user.Key(XK_b);
    }
    code = cli->WaitForExit(5s);
    ASSERT_TRUE(code) << "still running after the user's " << takeover;
    EXPECT_EQ(*code, 0) << cli->err();
    EXPECT_EQ(cli->err(), std::string(kRunning) + "\n");
  }
  // The clicker, which moves the pointer to its point before each click, stops the same way.
  auto clicker = Start({"click", "--at", "300,300", "--interval", "20", "--stop-on-input"});
  ASSERT_TRUE(clicker->WaitForErrorLine("clicking; press F8 to stop")) << clicker->err();
  ASSERT_TRUE(WaitFor([&] { return input_->Pointer() == XClient::Point{300, 300}; }));
  user.Move(20, 0);
  code = clicker->WaitForExit(5s);
  ASSERT_TRUE(code) << "the clicker still runs after the user's move";
  EXPECT_EQ(*code, 0) << clicker->err();
}

// A run that holds a modifier down is still stopped by F8.
TEST_F(LiveCli, RunHoldingAModifierStopsOnF8) {
  for (KeySym modifier : {XK_Control_L, XK_Shift_R, XK_Alt_L}) {
    const uint8_t vk = modifier == XK_Control_L ? 162 : modifier == XK_Shift_R ? 161 : 164;
    SCOPED_TRACE(XKeysymToString(modifier));
    const std::string file =
        Recording("101," + std::to_string(vk) + "|160,0|102," + std::to_string(vk) + "|160,600000");
    auto cli = Start({"run", file});
    ASSERT_TRUE(cli->WaitForErrorLine(kRunning)) << cli->err();
    ASSERT_TRUE(WaitFor([&] { return Held(modifier); }, 10s)) << "the run holds the key";
    Key(XK_F8);
    Sync();
    auto code = cli->WaitForExit(20s);
    ASSERT_TRUE(code) << "F8 did not stop a run holding the modifier";
    EXPECT_EQ(*code, 0) << cli->err();
    // The stop releases nothing; the test lets go itself.
    XTestFakeKeyEvent(input_->get(), XKeysymToKeycode(input_->get(), modifier), False,
                      CurrentTime);
    Sync();
  }
}

// The X server going away ends a run at once: a failure line, exit 1.
TEST_F(LiveCli, RunEndsWhenTheDisplayGoesAway) {
  const std::string file = Recording("124,30,40|160,0|160,600000");
  auto cli = Start({"run", file});
  ASSERT_TRUE(cli->WaitForErrorLine(kRunning)) << cli->err();
  ASSERT_TRUE(WaitFor([&] { return input_->Pointer() == XClient::Point{30, 40}; }));
  const std::string display = server_.display();
  EndServer();
  auto code = cli->WaitForExit(30s);
  ASSERT_TRUE(code) << "still running after the display went away";
  EXPECT_EQ(*code, 1);
  EXPECT_NE(cli->err().find("lansuo-cli: lost the X display " + display), std::string::npos)
      << cli->err();
}

// ...and a recording, which keeps what it had.
TEST_F(LiveCli, RecordEndsWhenTheDisplayGoesAwayAndKeepsTheTake) {
  const std::string out = dir_ / "cut.l";
  auto cli = Start({"record", out});
  ASSERT_TRUE(cli->WaitForErrorLine(kRecording)) << cli->err();
  Motion(100, 200);
  Sync();
  const std::string display = server_.display();
  EndServer();
  auto code = cli->WaitForExit(30s);
  ASSERT_TRUE(code) << "still recording after the display went away";
  EXPECT_EQ(*code, 1);
  EXPECT_EQ(cli->err(), std::string(kRecording) + "\nlansuo-cli: lost the X display " +
                            display + "; the recording so far was written to " + out + "\n");
  ASSERT_TRUE(IsFile(out));
  const std::string plaintext = ReadScriptFile(out);
  const std::vector<std::string_view> lines = SplitLines(plaintext);
  EXPECT_EQ(lines.size() % 2, 0u) << plaintext;
  if (!lines.empty()) {
    EXPECT_EQ(lines[0], "124,100,200") << plaintext;
  }
}

TEST_F(LiveCli, RecordWritesTheOutsideInputInOrderWithoutF8) {
  const std::string out = dir_ / "out.l";
  auto started = std::chrono::steady_clock::now();
  auto cli = Start({"record", out});
  ASSERT_TRUE(cli->WaitForErrorLine(kRecording)) << cli->err();
  Motion(100, 200);
  Sync();
  std::this_thread::sleep_for(150ms);
  Button(1);
  Key(XK_a);
  Key(XK_Shift_L);
  Motion(300, 400);
  Button(4);  // one wheel click forward
  Button(5);
  Button(3);
  Button(2);  // the middle button leaves no line
  Sync();
  std::this_thread::sleep_for(50ms);
  Key(XK_F8);
  Sync();
  auto code = cli->WaitForExit();
  auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(code) << "F8 did not stop the recording";
  ASSERT_EQ(*code, 0) << cli->err();
  EXPECT_EQ(cli->err(), std::string(kRecording) + "\n");

  const std::string plaintext = ReadScriptFile(out);
  const std::vector<std::string_view> lines = SplitLines(plaintext);
  const std::vector<std::string_view> events = {"124,100,200", "125",   "126",   "101,65",
                                                "102,65",      "101,160", "102,160", "124,300,400",
                                                "131",         "132",   "127",   "128"};
  ASSERT_EQ(lines.size(), 2 * events.size()) << plaintext;
  int64_t total = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[2 * i], events[i]);
    ScriptLine delay = SplitLine(lines[2 * i + 1]);
    ASSERT_EQ(delay.code, "160");
    ASSERT_EQ(delay.params.size(), 1u);
    const int64_t ms = std::stoll(std::string(delay.params[0]));
    EXPECT_GE(ms, 0);
    total += ms;
    // Each delay is the time before the event in front of it.
    if (i == 1) {
      EXPECT_GE(ms, 100) << "the 150 ms pause before the click";
    }
  }
  EXPECT_LE(total, std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
  EXPECT_EQ(plaintext.find(",119"), std::string::npos) << "F8 is not recorded";
}

// The recorder is held still while the input goes on, so the events reach
// it all at once afterwards: the delays are still the ones between the
// events at the display.
TEST_F(LiveCli, RecordKeepsTheSpacingOfEventsThatArriveTogether) {
  const std::string out = dir_ / "late.l";
  auto cli = Start({"record", out});
  ASSERT_TRUE(cli->WaitForErrorLine(kRecording)) << cli->err();
  cli->Signal(SIGSTOP);
  Motion(50, 60);
  Sync();
  std::this_thread::sleep_for(200ms);
  Button(1);
  Sync();
  std::this_thread::sleep_for(300ms);
  Key(XK_a);
  Sync();
  cli->Signal(SIGCONT);
  Key(XK_F8);
  Sync();
  auto code = cli->WaitForExit();
  ASSERT_TRUE(code) << "F8 did not stop the recording";
  ASSERT_EQ(*code, 0) << cli->err();

  const std::string plaintext = ReadScriptFile(out);
  const std::vector<std::string_view> lines = SplitLines(plaintext);
  ASSERT_EQ(lines.size(), 10u) << plaintext;
  EXPECT_EQ(lines[0], "124,50,60");
  EXPECT_EQ(lines[2], "125");
  EXPECT_EQ(lines[6], "101,65");
  const auto delay = [&](size_t i) {
    return std::stoll(std::string(SplitLine(lines[i]).params.at(0)));
  };
  EXPECT_GE(delay(3), 200) << plaintext;
  EXPECT_GE(delay(7), 300) << plaintext;
}

// Stopped by a signal with nothing done in between: an empty file, as from
// the window.
TEST_F(LiveCli, RecordStoppedBySignalWritesWhatItHas) {
  for (int signal : {SIGINT, SIGTERM}) {
    const std::string out = dir_ / ("signal" + std::to_string(signal) + ".l");
    auto cli = Start({"record", out});
    ASSERT_TRUE(cli->WaitForErrorLine(kRecording)) << cli->err();
    cli->Signal(signal);
    auto code = cli->WaitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << cli->err();
    EXPECT_TRUE(IsFile(out));
    EXPECT_EQ(ReadWholeFile(out), "");
  }
}

TEST_F(LiveCli, RecordThatCannotWriteSaysSoAndKeepsTheTake) {
  // Known before anything is recorded: a missing folder, and one where no
  // file can be made (not even by root).
  ASSERT_TRUE(IsFolder("/proc"));
  for (const std::string& path : {dir_ / "none/out.l", std::string("/proc/out.l")}) {
    SCOPED_TRACE(path);
    auto early = Start({"record", path});
    auto code = early->WaitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 1);
    EXPECT_EQ(early->err().rfind("lansuo-cli: cannot write " + path + ": ", 0), 0u)
        << early->err();
    EXPECT_EQ(std::count(early->err().begin(), early->err().end(), '\n'), 1) << early->err();
  }

  // Known only at the end: the folder went away while recording. The take
  // goes to the temporary folder, named in the failure line.
  const std::string folder = dir_ / "gone";
  const std::string tmp = dir_ / "tmp";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  ASSERT_TRUE(std::filesystem::create_directory(tmp));
  auto late = Start({"record", folder + "/out.l"}, {"TMPDIR=" + tmp});
  ASSERT_TRUE(late->WaitForErrorLine(kRecording)) << late->err();
  Motion(10, 20);
  Sync();
  std::filesystem::remove_all(folder);
  Key(XK_F8);
  Sync();
  auto code = late->WaitForExit();
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 1);
  const std::string& err = late->err();
  EXPECT_NE(err.find("cannot write " + folder + "/out.l ("), std::string::npos) << err;
  const std::string said = "the recording was written to ";
  const size_t at = err.find(said);
  ASSERT_NE(at, std::string::npos) << err;
  const std::string kept = err.substr(at + said.size(), err.find(" instead", at) - at - said.size());
  EXPECT_EQ(kept.rfind(tmp + "/lansuo-recording-", 0), 0u) << kept;
  ASSERT_TRUE(IsFile(kept)) << kept;
  const std::string plaintext = ReadScriptFile(kept);
  const std::vector<std::string_view> lines = SplitLines(plaintext);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "124,10,20");
}

// A picture shown in a window is found on the live screen at its place.
TEST_F(LiveCli, FindLocatesAPictureShownOnTheDisplay) {
  std::mt19937 random(11);
  const testing::Pixels picture = testing::RandomPixels(40, 30, random);
  ASSERT_TRUE(Show(picture, 123, 77));

  const std::string shown = dir_ / "shown.bmp";
  ASSERT_TRUE(WriteFileAtomic(shown, testing::Bmp24(picture)));
  auto found = Start({"find", shown});
  auto code = found->WaitForExit();
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0) << found->err();
  EXPECT_EQ(found->out(), "found 123 77\n");

  const std::string other = dir_ / "other.png";
  ASSERT_TRUE(WriteFileAtomic(other, testing::Png(testing::RandomPixels(20, 20, random))));
  auto missing = Start({"find", other});
  code = missing->WaitForExit();
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 1);
  EXPECT_EQ(missing->out(), "not found\n");
}

// A desktop of two monitors, 1024 x 768 each: the primary on the right, so
// the left one spans x from -1024 to -1 in screen coordinates.
class LiveCliTwoMonitors : public LiveCli {
 protected:
  LiveCliTwoMonitors() : LiveCli(Xvfb::Screen(2048, 768)) {}
  void SetUp() override {
    LiveCli::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(testing::SplitIntoTwoMonitors(input_->get(), 1024));
  }
};

TEST_F(LiveCliTwoMonitors, FindGivesThePlaceOnTheLeftMonitorInScreenCoordinates) {
  std::mt19937 random(12);
  const testing::Pixels picture = testing::RandomPixels(40, 30, random);
  ASSERT_TRUE(Show(picture, 123, 77));  // root coordinates
  const std::string shown = dir_ / "shown.bmp";
  ASSERT_TRUE(WriteFileAtomic(shown, testing::Bmp24(picture)));
  auto found = Start({"find", shown});
  auto code = found->WaitForExit();
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0) << found->err();
  EXPECT_EQ(found->out(), "found -901 77\n");
}

TEST_F(LiveCliTwoMonitors, RunMovesOntoEitherMonitor) {
  input_->OpenWindow(0, 0, 2048, 768, PointerMotionMask);
  const std::string file =
      Recording("124,10,20|160,5|124,-1000,300|160,5|124,-1024,0|160,5|124,1023,767|160,5");
  auto cli = Start({"run", file, "--loops", "1"});
  auto code = cli->WaitForExit();
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0) << cli->err();
  EXPECT_EQ(DrainEvents(*input_), (std::vector<std::string>{"move 1034 20", "move 24 300",
                                                            "move 0 0", "move 2047 767"}));
}

TEST_F(LiveCliTwoMonitors, AMoveRecordedOnTheLeftMonitorIsNegativeAndReplaysThere) {
  const std::string out = dir_ / "out.l";
  auto cli = Start({"record", out});
  ASSERT_TRUE(cli->WaitForErrorLine(kRecording)) << cli->err();
  Motion(50, 60);
  Sync();
  Key(XK_F8);
  Sync();
  auto code = cli->WaitForExit();
  ASSERT_TRUE(code) << "F8 did not stop the recording";
  ASSERT_EQ(*code, 0) << cli->err();
  const std::string plaintext = ReadScriptFile(out);
  ASSERT_FALSE(SplitLines(plaintext).empty()) << plaintext;
  EXPECT_EQ(SplitLines(plaintext)[0], "124,-974,60");

  Motion(1500, 500);
  Sync();
  auto run = Start({"run", out, "--loops", "1"});
  code = run->WaitForExit();
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0) << run->err();
  EXPECT_EQ(input_->Pointer(), (XClient::Point{50, 60}));
}

// A window of random pixels at (x, y), named for the window list (of class
// `class_name`), that reports the presses it gets.
class PictureWindow {
 public:
  PictureWindow(XClient& client, int x, int y, const testing::Pixels& picture,
                const char* class_name = "AnchorTest")
      : client_(client), picture_(picture) {
    window_ = client.OpenWindow(x, y, picture.width, picture.height, ButtonPressMask);
    XClassHint hint{const_cast<char*>("anchors"), const_cast<char*>(class_name)};
    XSetClassHint(client.get(), window_, &hint);
    XStoreName(client.get(), window_, "Anchor test");
    Paint();
  }

  void MoveTo(int x, int y) {
    XMoveWindow(client_.get(), window_, x, y);
    Paint();
  }

  // The root point of the next press the window gets; none within 300 ms.
  std::optional<XClient::Point> NextPress() {
    XEvent e;
    while (client_.NextEvent(&e, 300ms)) {
      if (e.type == ButtonPress) return XClient::Point{e.xbutton.x_root, e.xbutton.y_root};
    }
    return std::nullopt;
  }

 private:
  void Paint() {
    Display* d = client_.get();
    XImage* image = XCreateImage(d, DefaultVisual(d, DefaultScreen(d)),
                                 DefaultDepth(d, DefaultScreen(d)), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(picture_.width),
                                 static_cast<unsigned>(picture_.height), 32, 0);
    image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) *
                                                 static_cast<size_t>(picture_.height)));
    for (int y = 0; y < picture_.height; ++y) {
      for (int x = 0; x < picture_.width; ++x) {
        const uint8_t* bgr = picture_.At(x, y);
        XPutPixel(image, x, y, (unsigned long)bgr[2] << 16 | (unsigned long)bgr[1] << 8 | bgr[0]);
      }
    }
    GC gc = XCreateGC(d, window_, 0, nullptr);
    XPutImage(d, window_, gc, image, 0, 0, 0, 0, static_cast<unsigned>(picture_.width),
              static_cast<unsigned>(picture_.height));
    XSync(d, False);
    XFreeGC(d, gc);
    XDestroyImage(image);
  }

  XClient& client_;
  const testing::Pixels& picture_;
  Window window_;
};

// Recorded once with its anchor, a click lands on the same pixel of its
// window after the window moved; when the window is gone, the run stops
// without the click and names it.
TEST_F(LiveCli, AnchoredRunFollowsTheWindowAndNeverClicksBlind) {
  std::mt19937 random(17);
  const testing::Pixels picture = testing::RandomPixels(200, 120, random);
  PictureWindow window(*input_, 100, 100, picture);

  const std::string out = dir_ / "take.l";
  auto record = Start({"record", out});
  ASSERT_TRUE(record->WaitForErrorLine(kRecording)) << record->err();
  Motion(160, 130);
  Button(1);
  Sync();
  ASSERT_TRUE(window.NextPress());
  Key(XK_F8);
  Sync();
  auto code = record->WaitForExit();
  ASSERT_TRUE(code) << "F8 did not stop the recording";
  ASSERT_EQ(*code, 0) << record->err();
  ASSERT_TRUE(IsFile(out + ".anchors")) << "no anchors beside the take";

  window.MoveTo(600, 500);
  auto run = Start({"run", out, "--anchored", "--loops", "1"});
  code = run->WaitForExit(30s);
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0) << run->err();
  EXPECT_EQ(window.NextPress(), (XClient::Point{660, 530})) << "the same pixel of the window";

  // Covered by another window: nothing to press, and nothing pressed.
  const testing::Pixels other = testing::RandomPixels(1024, 768, random);
  PictureWindow cover(*input_, 0, 0, other);
  auto missed = Start({"run", out, "--anchored", "--anchor-wait", "1", "--loops", "1"});
  code = missed->WaitForExit(30s);
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 1);
  EXPECT_NE(missed->err().find("press 1 of " + out + " could not be matched within 1 s"),
            std::string::npos)
      << missed->err();
  EXPECT_EQ(cover.NextPress(), std::nullopt);
}

// With the primary monitor on the right, the window under a press and
// where it is now are told in screen coordinates like the press: the anchor
// is looked for in its own window first, so the same picture shown higher
// up in another window does not take the press.
TEST_F(LiveCliTwoMonitors, AnchoredRunFindsTheWindowOnAPrimaryMonitorOffTheOrigin) {
  std::mt19937 random(23);
  const testing::Pixels picture = testing::RandomPixels(200, 120, random);
  PictureWindow window(*input_, 1100, 300, picture);  // root coordinates

  const std::string out = dir_ / "take.l";
  auto record = Start({"record", out});
  ASSERT_TRUE(record->WaitForErrorLine(kRecording)) << record->err();
  Motion(1160, 330);
  Button(1);
  Sync();
  ASSERT_TRUE(window.NextPress());
  Key(XK_F8);
  Sync();
  auto code = record->WaitForExit();
  ASSERT_TRUE(code) << "F8 did not stop the recording";
  ASSERT_EQ(*code, 0) << record->err();
  ASSERT_NE(ReadScriptFile(out).find("124,136,330"), std::string::npos) << ReadScriptFile(out);

  window.MoveTo(1500, 400);
  PictureWindow decoy(*input_, 1200, 50, picture, "Decoy");
  auto run = Start({"run", out, "--anchored", "--anchor-wait", "5", "--loops", "1"});
  code = run->WaitForExit(30s);
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0) << run->err();
  EXPECT_EQ(window.NextPress(), (XClient::Point{1560, 430})) << "the same pixel of its window";
  EXPECT_EQ(decoy.NextPress(), std::nullopt);
}

// Without a display, or on one that lacks the extension the command needs:
// one line saying which, exit 1.
// With F9 chosen, F9 starts nothing of its own but stops the recording, and
// F8 is an ordinary key: recorded, and the recording goes on after it.
TEST_F(LiveCli, RecordWithAChosenKeyStopsOnItAndKeepsF8) {
  const std::string out = dir_ / "out.l";
  auto cli = Start({"record", "--hotkey", "f9", out});
  ASSERT_TRUE(cli->WaitForErrorLine("recording; press F9 to stop")) << cli->err();
  Key(XK_F8);
  Key(XK_a);
  Sync();
  Key(XK_F9);
  Sync();
  auto code = cli->WaitForExit(30s);
  ASSERT_TRUE(code) << "F9 did not stop the recording";
  ASSERT_EQ(*code, 0) << cli->err();
  const std::string plaintext = ReadScriptFile(out);
  std::vector<std::string_view> events;
  for (std::string_view line : SplitLines(plaintext)) {
    if (line.rfind("160,", 0) != 0) events.push_back(line);
  }
  EXPECT_EQ(events, (std::vector<std::string_view>{"101,119", "102,119", "101,65", "102,65"}))
      << plaintext;
}

// Without --hotkey, the key the window remembers in the data folder stops a
// run; a settings file that cannot be used leaves F8, with a warning.
TEST_F(LiveCli, RunStopsOnTheRememberedKey) {
  const std::string root = dir_ / "data";
  std::filesystem::create_directories(root);
  const std::string script = Recording("160,5");
  const struct {
    std::string settings;
    KeySym stop;
    std::string running;
    std::string warning;
  } cases[] = {
      {"hotkey=Pause\n", XK_Pause, "running; press Pause to stop", ""},
      {"hotkey=F99\n", XK_F8, kRunning, "hotkey=F99 is no key; the hotkey is F8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    ASSERT_TRUE(WriteFileAtomic(root + "/settings.ini", c.settings));
    auto cli = Start({"--data-root", root, "run", script});
    ASSERT_TRUE(cli->WaitForErrorLine(c.running)) << cli->err();
    Key(c.stop);
    Sync();
    auto code = cli->WaitForExit(30s);
    ASSERT_TRUE(code) << "the remembered key did not stop the run";
    EXPECT_EQ(*code, 0) << cli->err();
    if (c.warning.empty()) {
      EXPECT_EQ(cli->err(), c.running + "\n");
    } else {
      EXPECT_NE(cli->err().find(c.warning), std::string::npos) << cli->err();
    }
  }
}

TEST(LiveCliDesktop, MissingDisplayOrExtensionIsNamed) {
  TempDir dir;
  ASSERT_TRUE(WriteScriptFile(dir / "r.l", "124,1,1|160,1"));
  ASSERT_TRUE(WriteFileAtomic(dir / "p.bmp", testing::Bmp24(testing::Pixels(2, 2))));
  Xvfb no_xtest(Xvfb::Without("XTEST"));
  Xvfb no_record(Xvfb::Without("RECORD"));
  ASSERT_TRUE(no_xtest.running() && no_record.running());
  struct Case {
    std::string display;
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {"", {"run", dir / "r.l"}, "cannot open the X display (DISPLAY is not set)"},
      {"", {"record", dir / "out.l"}, "cannot open the X display (DISPLAY is not set)"},
      {"", {"find", dir / "p.bmp"}, "cannot open the X display (DISPLAY is not set)"},
      {no_xtest.display(), {"run", dir / "r.l"},
       "the X display " + no_xtest.display() + " has no XTEST extension"},
      {no_record.display(), {"record", dir / "out.l"},
       "the X display " + no_record.display() + " has no RECORD extension"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " on " + (c.display.empty() ? "no display" : c.display));
    Cli cli(c.display, c.args);
    auto code = cli.WaitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 1);
    EXPECT_EQ(cli.err(), "lansuo-cli: " + c.says + "\n");
    EXPECT_EQ(cli.out(), "");
  }
  EXPECT_FALSE(IsFile(dir / "out.l"));
}

}  // namespace
}  // namespace lansuo
