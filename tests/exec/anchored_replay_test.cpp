// Anchored replay on the fake platform and virtual time: presses land on
// their anchor wherever it went, wait for it within the bound, and a press
// whose anchor never shows stops the run instead of clicking blind.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "base/files.h"
#include "base/folders.h"
#include "exec/executor.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_desktop.h"
#include "fakes/fake_input_sink.h"
#include "fakes/fake_random.h"
#include "record/anchor_file.h"
#include "record/recording.h"
#include "script/script_file.h"
#include "support/temp_dir.h"

namespace lansuo {
namespace {

using testing::FakeClock;
using testing::FakeDesktop;
using testing::FakeInputSink;
using testing::FakeRandom;
using testing::TempDir;
using Events = std::vector<std::string>;

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
const TopWindow kWindow{"Calc", "计算器", 90, 80, 300, 200};

// Move to the button, press, drag 20 right and 10 down, release.
constexpr std::string_view kDrag = "124,150,120|160,10|125|160,5|124,170,130|160,10|126|160,5";

class AnchoredReplayTest : public ::testing::Test {
 protected:
  AnchoredReplayTest() {
    CreateFolderPath(RecordingsFolder(dir.path()));
    CreateFolderPath(MacroFolder(dir.path(), "M"));
    // The button as it was recorded: at (100, 100) in its window.
    desktop.Paint(100, 100, 200, 150, 1);
    desktop.windows.push_back(kWindow);
  }

  // The anchor of a press at (x, y), taken from the desktop as it is now.
  Anchor AnchorAt(uint32_t press, int32_t x, int32_t y) {
    Anchor anchor{.press = press, .x = x, .y = y, .offset_x = 16, .offset_y = 16};
    anchor.picture = desktop.CaptureRectangle(x - 16, y - 16, 32, 32);
    anchor.window = desktop.At(x, y);
    return anchor;
  }

  std::string Save(std::string_view plaintext, const std::vector<Anchor>& anchors) {
    const std::string path = RecordingsFolder(dir.path()) + "/R.l";
    EXPECT_TRUE(WriteScriptFile(path, plaintext));
    EXPECT_TRUE(WriteAnchors(path, anchors));
    return path;
  }

  // The button moved by (dx, dy), its window with it.
  void MoveButton(int32_t dx, int32_t dy) {
    desktop.Clear();
    desktop.Paint(100 + dx, 100 + dy, 200, 150, 1);
    desktop.windows[0].x += dx;
    desktop.windows[0].y += dy;
  }

  RunSetup Setup(bool anchored = true) {
    RunSetup setup{.sink = sink, .clock = clock, .screen = desktop, .random = random,
                   .data_root = dir.path(), .stop = stop.get_token()};
    setup.anchored = {.on = anchored, .wait_ms = wait_ms, .windows = &desktop};
    setup.miss = &miss;
    return setup;
  }

  void Replay(bool anchored = true) {
    ASSERT_TRUE(ReplayCheckedRecording(Setup(anchored), "R.l", 1));
  }

  // What the sink was sent, with the pointer's pixel for each move.
  Events Sent() const {
    Events events;
    for (const auto& s : sink.sent()) {
      const MouseRecord& m = s.record.mouse;
      if (s.record.type != kInputMouse) {
        events.push_back(std::string(s.record.key.flags & kKeyUp ? "key up " : "key down ") +
                         std::to_string(s.record.key.vk));
      } else if (m.flags & kMouseMove) {
        const int64_t x = int64_t{m.dx} * (kWidth - 1) / 65535;
        const int64_t y = int64_t{m.dy} * (kHeight - 1) / 65535;
        events.push_back("move " + std::to_string(x) + "," + std::to_string(y));
      } else if (m.flags & kMouseLeftDown) {
        events.push_back("left down");
      } else if (m.flags & kMouseLeftUp) {
        events.push_back("left up");
      } else if (m.flags & kMouseWheel) {
        events.push_back("wheel");
      } else {
        events.push_back("other");
      }
    }
    return events;
  }

  uint64_t TimeOf(std::string_view event) const {
    const Events events = Sent();
    for (size_t i = 0; i < events.size(); ++i) {
      if (events[i] == event) return sink.sent()[i].time_ms;
    }
    ADD_FAILURE() << "no " << event;
    return 0;
  }

  TempDir dir;
  FakeClock clock{1000};
  FakeInputSink sink{&clock};
  FakeDesktop desktop{kWidth, kHeight};
  FakeRandom random;
  std::stop_source stop;
  AnchorMiss miss;
  int64_t wait_ms = kDefaultAnchorWaitMs;
};

TEST_F(AnchoredReplayTest, APressFollowsItsWindowAndTheDragFollowsThePress) {
  Save(kDrag, {AnchorAt(1, 150, 120)});
  MoveButton(200, 130);
  desktop.rectangle_captures = 0;

  Replay(/*anchored=*/false);
  EXPECT_EQ(Sent(), (Events{"move 150,120", "left down", "move 170,130", "left up"}))
      << "as recorded, without the option";
  EXPECT_EQ(desktop.screen_captures + desktop.rectangle_captures, 0);

  sink.Clear();
  Replay();
  EXPECT_EQ(Sent(), (Events{"move 150,120", "move 350,250", "left down", "move 370,260",
                            "left up"}));
  EXPECT_EQ(desktop.screen_captures, 0) << "found inside its window";
  EXPECT_FALSE(miss.missed);

  // A macro's replay line follows the same way.
  sink.Clear();
  const std::string macro = MacroFolder(dir.path(), "M") + "/" + std::string(kMacroScriptFileName);
  ASSERT_TRUE(WriteScriptFile(macro, "777,R,1,0,0"));
  ASSERT_TRUE(RunCheckedMacro(Setup(), "M", 1));
  EXPECT_EQ(Sent(), (Events{"move 150,120", "move 350,250", "left down", "move 370,260",
                            "left up"}));
}

TEST_F(AnchoredReplayTest, WithoutItsWindowTheWholeScreenIsSearched) {
  Save(kDrag, {AnchorAt(1, 150, 120)});
  MoveButton(-50, 300);
  desktop.windows.clear();  // closed and shown again under another title
  Replay();
  EXPECT_EQ(Sent(), (Events{"move 150,120", "move 100,420", "left down", "move 120,430",
                            "left up"}));
  EXPECT_GT(desktop.screen_captures, 0);
}

// Two flat buttons with the same label, red above blue: the anchor of a
// press in the middle of the blue one has corners of one colour, and that
// colour counts like the label, so the press does not go to the red one.
TEST_F(AnchoredReplayTest, TheColourOfAFlatButtonTellsItFromOneWithTheSameLabel) {
  desktop.Clear();
  for (const auto& [top, blue, red] : {std::tuple{100, 0x30, 0xd0}, std::tuple{200, 0xd0, 0x30}}) {
    desktop.Fill(120, top, 60, 40, static_cast<uint8_t>(blue), 0x40, static_cast<uint8_t>(red));
    desktop.Fill(140, top + 15, 8, 8, 0xff, 0xff, 0xff);
  }
  Save("124,150,220|160,10|125|160,5|126|160,5", {AnchorAt(1, 150, 220)});
  Replay();
  EXPECT_EQ(Sent(), (Events{"move 150,220", "move 150,220", "left down", "left up"}));
}

TEST_F(AnchoredReplayTest, APressWaitsForItsAnchorAndTheGapsAfterItStay) {
  Save(kDrag, {AnchorAt(1, 150, 120)});
  desktop.Clear();
  // The application answers 3 s late: the button shows then, elsewhere.
  const uint64_t shows_at = clock.now() + 3000;
  desktop.before_capture = [&] {
    if (clock.now() >= shows_at) desktop.Paint(150, 120, 200, 150, 1);
  };
  Replay();
  EXPECT_EQ(Sent(), (Events{"move 150,120", "move 200,140", "left down", "move 220,150",
                            "left up"}));
  const uint64_t down = TimeOf("left down");
  EXPECT_GE(down, shows_at);
  EXPECT_LE(down, shows_at + 100) << "looked for at least every 100 ms";
  EXPECT_EQ(TimeOf("left up") - down, 15u) << "the recorded gaps after it";
  EXPECT_LE(desktop.screen_captures + desktop.rectangle_captures, 2 * 31);
}

TEST_F(AnchoredReplayTest, AMissStopsTheRunReleasesWhatItHoldsAndSaysWhichPress) {
  // Ctrl held, the button pressed and held, then the wheel over a second
  // button that never comes back.
  desktop.Paint(400, 300, 100, 100, 2);
  const std::string path = Save(
      "101,17|160,5|124,150,120|160,10|125|160,5|124,450,350|160,10|131|160,5|126|160,5|102,17|160,5",
      {AnchorAt(1, 150, 120), AnchorAt(2, 450, 350)});
  desktop.Paint(400, 300, 100, 100, 3);
  wait_ms = 2000;
  const uint64_t start = clock.now();
  Replay();
  EXPECT_EQ(Sent(), (Events{"key down 17", "move 150,120", "move 150,120", "left down",
                            "move 450,350", "left up", "key up 17"}))
      << "nothing pressed blind; the button and Ctrl released, the last pressed first";
  EXPECT_GE(clock.now() - start, 2000u);
  EXPECT_LT(clock.now() - start, 2300u);
  ASSERT_TRUE(miss.missed);
  EXPECT_EQ(miss.press, 2u);
  EXPECT_EQ(miss.recording, path);
  ASSERT_TRUE(miss.has_nearest);
  EXPECT_NE(miss.share, "100");
}

TEST_F(AnchoredReplayTest, AStopWhileWaitingIsNoMiss) {
  Save(kDrag, {AnchorAt(1, 150, 120)});
  desktop.Clear();
  clock.StopAt(clock.now() + 1500, stop);
  Replay();
  EXPECT_EQ(Sent(), (Events{"move 150,120"}));
  EXPECT_FALSE(miss.missed);
  EXPECT_LT(clock.now(), 1000u + 10 + 1500 + 100);
}

TEST_F(AnchoredReplayTest, WithoutUsableAnchorsARecordingReplaysAsRecorded) {
  const std::string path = Save(kDrag, {});
  MoveButton(200, 130);
  const struct {
    const char* what;
    const char* anchors;  // null: no file
  } cases[] = {{"no file", nullptr}, {"a damaged file", "lansuo anchors 1\nbroken"}};
  for (const auto& c : cases) {
    if (c.anchors) {
      ASSERT_TRUE(WriteFileAtomic(AnchorsPathOf(path), c.anchors));
    }
    sink.Clear();
    Replay();
    EXPECT_EQ(Sent(), (Events{"move 150,120", "left down", "move 170,130", "left up"})) << c.what;
    EXPECT_FALSE(miss.missed) << c.what;
  }
}

}  // namespace
}  // namespace lansuo
