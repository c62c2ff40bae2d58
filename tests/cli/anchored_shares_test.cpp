// Anchored replay measured against the plain one: a panel of twelve buttons
// (button_panel) is recorded once with lansuo-cli record, through real XTest
// input, then replayed plainly and anchored after it changed in four ways:
//   moved     the window elsewhere on the screen, another place each pass
//   reflowed  the window resized, its buttons in another number of columns
//   late      the buttons show up to 2 s late, at the start and after one
//             press in four (seeded)
//   screen    another screen size (1280 x 1024, 800 x 600), the window in
//             its middle as before
// Each press of a pass counts as a hit when the panel says it went to the
// button the recorded press went to. The test asserts the anchored shares
// and prints the table, with the share of a core lansuo-cli takes while it
// waits for an anchor and the size of the anchors per press.
//
// LANSUO_SHARE_PASSES=N replays each condition N times (default 5: 100
// presses each); scripts/anchor-shares prints the table.
#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool, ...) would break its headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/files.h"
#include "record/anchor_file.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "support/x_client.h"
#include "support/xvfb.h"

namespace lansuo {
namespace {

using testing::TempDir;
using testing::WaitFor;
using testing::XClient;
using testing::Xvfb;
using namespace std::chrono_literals;

// The panel's geometry, as button_panel lays it out.
constexpr int kButtons = 12;
constexpr int kButtonWidth = 72;
constexpr int kButtonHeight = 40;
constexpr int kGap = 24;
constexpr int kRecordColumns = 4;
constexpr int PanelWidth(int columns) { return columns * kButtonWidth + (columns + 1) * kGap; }
constexpr int PanelHeight(int columns) {
  const int rows = (kButtons + columns - 1) / columns;
  return rows * kButtonHeight + (rows + 1) * kGap;
}

constexpr int kPressesPerPass = 20;

// Lines of a child's output, split.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// button_panel on a display, reading what it says.
class Panel {
 public:
  Panel(const std::string& display, const std::vector<std::string>& args) {
    child_ = testing::ChildProcess(
        LANSUO_BUTTON_PANEL, args,
        {.env = {{"DISPLAY", display}}, .output_folder = io_.path()});
  }

  // Waits until the window shows; false when it does not within 20 s.
  bool WaitReady() {
    return WaitFor(
        [&] {
          for (const std::string& line : LinesOf(child_.out())) {
            if (line.rfind("ready ", 0) == 0) {
              window_ = std::stoul(line.substr(6));
              return true;
            }
          }
          return false;
        },
        20s);
  }

  std::vector<std::string> Presses() const {
    std::vector<std::string> presses;
    for (const std::string& line : LinesOf(child_.out())) {
      if (line.rfind("press ", 0) == 0) presses.push_back(line.substr(6));
    }
    return presses;
  }

  bool Said(const std::string& word) const {
    for (const std::string& line : LinesOf(child_.out())) {
      if (line == word) return true;
    }
    return false;
  }

  // Tells the panel the presses to count are all sent (the message comes
  // after them at the server) and returns the presses it got.
  std::vector<std::string> Finish(XClient& client) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(client.get(), "end", False);
    event.xclient.format = 32;
    XSendEvent(client.get(), window_, False, NoEventMask, &event);
    XSync(client.get(), False);
    EXPECT_TRUE(WaitFor([&] { return Said("end"); }, 20s)) << "the panel did not end";
    child_.WaitForExit(10s);
    return Presses();
  }

 private:
  TempDir io_;
  testing::ChildProcess child_;
  unsigned long window_ = 0;
};

// The share of a core the process has taken since the last call (utime and
// stime of /proc/PID/stat, over the time in between).
class CpuMeter {
 public:
  explicit CpuMeter(pid_t pid) : pid_(pid) { Sample(); }
  double Sample() {
    const auto now = std::chrono::steady_clock::now();
    const double ticks = Ticks();
    const double seconds = std::chrono::duration<double>(now - at_).count();
    const double share =
        seconds > 0 ? (ticks - ticks_) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds : 0;
    at_ = now;
    ticks_ = ticks;
    return share;
  }

 private:
  double Ticks() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the name, which ends with the last ')'.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
      if (i == 14) utime = std::stod(field);
      if (i == 15) {
        stime = std::stod(field);
        break;
      }
    }
    return utime + stime;
  }

  pid_t pid_;
  std::chrono::steady_clock::time_point at_{};
  double ticks_ = 0;
};

struct Share {
  int hits = 0;
  int presses = 0;
  std::string misses;  // which presses went where instead
  double percent() const { return presses ? 100.0 * hits / presses : 0; }
};

class AnchoredShares : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(record_server_.running()) << record_server_.error();
    input_ = std::make_unique<XClient>(record_server_.display());
    ASSERT_NE(input_->get(), nullptr);
    if (const char* passes = std::getenv("LANSUO_SHARE_PASSES")) {
      passes_ = std::max(1, std::atoi(passes));
    }
  }

  // Records kPressesPerPass presses on the panel in the middle of the
  // screen, each on a button drawn at random, at a random point of it.
  void RecordTake() {
    Panel panel(record_server_.display(), {});
    ASSERT_TRUE(panel.WaitReady()) << "the panel did not show";
    testing::ChildProcess record(
        LANSUO_CLI, {"record", take_},
        {.env = {{"DISPLAY", record_server_.display()}}, .output_folder = record_io_.path()});
    ASSERT_TRUE(WaitFor([&] { return record.err().find("recording; press F8") != std::string::npos; },
                        20s))
        << record.err();
    Display* d = input_->get();
    const int left = (1024 - PanelWidth(kRecordColumns)) / 2;
    const int top = (768 - PanelHeight(kRecordColumns)) / 2;
    std::mt19937 random(41);
    std::uniform_int_distribution<int> button(0, kButtons - 1);
    std::uniform_int_distribution<int> dx(4, kButtonWidth - 5), dy(4, kButtonHeight - 5);
    for (int i = 0; i < kPressesPerPass; ++i) {
      const int b = button(random);
      const int x = left + kGap + (b % kRecordColumns) * (kButtonWidth + kGap) + dx(random);
      const int y = top + kGap + (b / kRecordColumns) * (kButtonHeight + kGap) + dy(random);
      // The server holds each move 60 ms, as a hand moves between buttons.
      XTestFakeMotionEvent(d, -1, x, y, 60);
      XTestFakeButtonEvent(d, 1, True, CurrentTime);
      XTestFakeButtonEvent(d, 1, False, CurrentTime);
      XSync(d, False);
      ASSERT_TRUE(WaitFor([&] { return panel.Presses().size() == size_t(i) + 1; }, 10s))
          << "press " << i + 1 << " did not reach the panel";
      intended_.push_back("B" + std::to_string(b + 1));
    }
    const KeyCode f8 = XKeysymToKeycode(d, XK_F8);
    XTestFakeKeyEvent(d, f8, True, CurrentTime);
    XTestFakeKeyEvent(d, f8, False, CurrentTime);
    XSync(d, False);
    const auto code = record.WaitForExit(30s);
    ASSERT_TRUE(code) << "F8 did not stop the recording";
    ASSERT_EQ(*code, 0) << record.err();
    ASSERT_EQ(panel.Finish(*input_), intended_) << "the recorded presses went where aimed";
    ASSERT_TRUE(IsFile(take_ + ".anchors"));
  }

  // One pass of the take on `server` with the panel started with `args`,
  // plainly or anchored; adds its hits to `share`. `on_wait` (anchored
  // only) is called while the run is going, with the run's process.
  void Pass(const Xvfb& server, const std::vector<std::string>& args, bool anchored,
            Share& share, const std::function<void(testing::ChildProcess&, Panel&)>& on_run = {}) {
    XClient client(server.display());
    ASSERT_NE(client.get(), nullptr);
    // The pointer starts away from every button.
    XTestFakeMotionEvent(client.get(), -1, 0, 0, CurrentTime);
    XSync(client.get(), False);
    Panel panel(server.display(), args);
    ASSERT_TRUE(panel.WaitReady()) << "the panel did not show";
    std::vector<std::string> words = {"run", take_, "--loops", "1"};
    if (anchored) words.insert(words.end(), {"--anchored", "--anchor-wait", "5"});
    TempDir io;
    testing::ChildProcess run(LANSUO_CLI, words,
                              {.env = {{"DISPLAY", server.display()}}, .output_folder = io.path()});
    if (on_run) on_run(run, panel);
    const auto code = run.WaitForExit(120s);
    ASSERT_TRUE(code) << "the replay did not end";
    if (anchored) {
      // A press whose anchor did not show stops the run: exit 1, said why.
      EXPECT_TRUE(*code == 0 || run.err().find("could not be matched") != std::string::npos)
          << run.err();
    } else {
      EXPECT_EQ(*code, 0) << run.err();
    }
    const std::vector<std::string> seen = panel.Finish(client);
    EXPECT_LE(seen.size(), intended_.size());
    for (size_t i = 0; i < intended_.size(); ++i) {
      if (i < seen.size() && seen[i] == intended_[i]) {
        ++share.hits;
      } else {
        share.misses += " press " + std::to_string(i + 1) + " of a pass: " +
                        (i < seen.size() ? seen[i] : "none") + " for " + intended_[i] + ";";
      }
    }
    share.presses += static_cast<int>(intended_.size());
  }

  Xvfb record_server_{Xvfb::Screen(1024, 768)};
  std::unique_ptr<XClient> input_;
  TempDir dir_;
  TempDir record_io_;
  std::string take_ = dir_ / "panel.l";
  std::vector<std::string> intended_;
  int passes_ = 5;
};

TEST_F(AnchoredShares, AnchoredReplayHitsTheRecordedButtonsWhereThePlainOneMisses) {
  ASSERT_NO_FATAL_FAILURE(RecordTake());
  const double anchor_bytes = static_cast<double>(ReadWholeFile(take_ + ".anchors").size());
  Xvfb large(Xvfb::Screen(1280, 1024));
  Xvfb small(Xvfb::Screen(800, 600));
  ASSERT_TRUE(large.running() && small.running());

  std::mt19937 random(43);
  const int width = PanelWidth(kRecordColumns), height = PanelHeight(kRecordColumns);
  std::uniform_int_distribution<int> x(0, 1024 - width), y(0, 768 - height);
  const int columns[] = {3, 6, 2, 5};
  const int left = (1024 - width) / 2, top = (768 - height) / 2;

  struct Condition {
    std::string name;
    Share plain, anchored;
    double goal;
  };
  std::vector<Condition> conditions = {
      {"moved", {}, {}, 100}, {"reflowed", {}, {}, 95}, {"late", {}, {}, 100},
      {"screen", {}, {}, 100}};
  for (int pass = 0; pass < passes_; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass + 1));
    const std::vector<std::string> moved = {"--at", std::to_string(x(random)),
                                            std::to_string(y(random))};
    const std::vector<std::string> reflowed = {"--at", std::to_string(left), std::to_string(top),
                                               "--columns",
                                               std::to_string(columns[pass % std::size(columns)])};
    const std::vector<std::string> late = {"--late", std::to_string(100 + pass)};
    const Xvfb& other = pass % 2 == 0 ? large : small;
    for (const bool anchored : {false, true}) {
      const auto pick = [](Condition& c, bool a) -> Share& { return a ? c.anchored : c.plain; };
      ASSERT_NO_FATAL_FAILURE(
          Pass(record_server_, moved, anchored, pick(conditions[0], anchored)));
      ASSERT_NO_FATAL_FAILURE(
          Pass(record_server_, reflowed, anchored, pick(conditions[1], anchored)));
      ASSERT_NO_FATAL_FAILURE(Pass(record_server_, late, anchored, pick(conditions[2], anchored)));
      ASSERT_NO_FATAL_FAILURE(Pass(other, {}, anchored, pick(conditions[3], anchored)));
    }
  }

  // The cost of waiting: the buttons show 4 s after the panel, so the run
  // waits for its first press's anchor that long.
  double wait_share = -1;
  Share waited;
  ASSERT_NO_FATAL_FAILURE(Pass(
      record_server_, {"--show-after", "4000"}, true, waited,
      [&](testing::ChildProcess& run, Panel& panel) {
        ASSERT_TRUE(WaitFor([&] { return run.err().find("running") != std::string::npos; }, 20s))
            << run.err();
        CpuMeter meter(run.id());
        ASSERT_TRUE(WaitFor([&] { return panel.Said("shown"); }, 20s));
        wait_share = meter.Sample();
      }));
  EXPECT_EQ(waited.hits, kPressesPerPass) << "the wait ended in the presses:" << waited.misses;

  std::printf("\nAnchored replay, %d presses per condition (%d passes of a take of %d):\n",
              passes_ * kPressesPerPass, passes_, kPressesPerPass);
  std::printf("  %-10s %8s %9s\n", "condition", "plain", "anchored");
  for (const Condition& c : conditions) {
    std::printf("  %-10s %7.1f%% %8.1f%%\n", c.name.c_str(), c.plain.percent(),
                c.anchored.percent());
  }
  std::printf("  waiting for an anchor: %.1f%% of one core\n", wait_share * 100);
  std::printf("  anchors: %.0f bytes for %d presses, %.1f KB a press, %.1f MB for 1,200\n",
              anchor_bytes, kPressesPerPass, anchor_bytes / 1024.0 / kPressesPerPass,
              anchor_bytes * 1200.0 / kPressesPerPass / 1e6);
  std::fflush(stdout);

  for (const Condition& c : conditions) {
    EXPECT_GE(c.anchored.percent(), c.goal) << c.name << ":" << c.anchored.misses;
  }
  EXPECT_LT(wait_share, 0.05) << "waiting for an anchor costs under 5% of a core";
}

// An hour of ordinary use, about 1,200 presses (one each 3 s), on the panel:
// each keeps its anchor, and the anchors stay a few megabytes.
TEST_F(AnchoredShares, AnHourOfPressesKeepsEveryAnchorInAFewMegabytes) {
  constexpr int kPresses = 1200;
  Panel panel(record_server_.display(), {});
  ASSERT_TRUE(panel.WaitReady()) << "the panel did not show";
  testing::ChildProcess record(
      LANSUO_CLI, {"record", take_},
      {.env = {{"DISPLAY", record_server_.display()}}, .output_folder = record_io_.path()});
  ASSERT_TRUE(
      WaitFor([&] { return record.err().find("recording; press F8") != std::string::npos; }, 20s))
      << record.err();
  Display* d = input_->get();
  const int left = (1024 - PanelWidth(kRecordColumns)) / 2;
  const int top = (768 - PanelHeight(kRecordColumns)) / 2;
  std::mt19937 random(47);
  std::uniform_int_distribution<int> x(left, left + PanelWidth(kRecordColumns) - 1);
  std::uniform_int_distribution<int> y(top, top + PanelHeight(kRecordColumns) - 1);
  for (int i = 0; i < kPresses; ++i) {
    XTestFakeMotionEvent(d, -1, x(random), y(random), CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    if (i % 100 == 99) XSync(d, False);
  }
  XSync(d, False);
  ASSERT_TRUE(WaitFor([&] { return panel.Presses().size() == size_t{kPresses}; }, 60s))
      << panel.Presses().size() << " presses reached the panel";
  const KeyCode f8 = XKeysymToKeycode(d, XK_F8);
  XTestFakeKeyEvent(d, f8, True, CurrentTime);
  XTestFakeKeyEvent(d, f8, False, CurrentTime);
  XSync(d, False);
  const auto code = record.WaitForExit(60s);
  ASSERT_TRUE(code) << "F8 did not stop the recording";
  ASSERT_EQ(*code, 0) << record.err();

  const AnchorsRead read = ReadAnchorsOf(take_);
  ASSERT_EQ(read.outcome, AnchorsRead::Outcome::kRead);
  EXPECT_EQ(read.anchors.size(), size_t{kPresses}) << "a press kept no anchor";
  size_t wide = 0;
  for (const Anchor& anchor : read.anchors) wide += anchor.picture.size() > 4096;
  const double megabytes = static_cast<double>(ReadWholeFile(take_ + ".anchors").size()) / 1e6;
  std::printf("\nAnchors of %d presses on the panel: %.2f MB (%zu of them 64 x 64)\n", kPresses,
              megabytes, wide);
  std::fflush(stdout);
  EXPECT_LT(megabytes, 16.0);
}

}  // namespace
}  // namespace lansuo
