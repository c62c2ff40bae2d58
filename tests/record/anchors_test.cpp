// The anchors a recording keeps beside it: the file's form, and what the
// recorder takes at each press.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "base/files.h"
#include "base/folders.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_desktop.h"
#include "fakes/fake_input_hooks.h"
#include "imagesearch/bmp.h"
#include "record/anchor_file.h"
#include "record/anchor_taker.h"
#include "record/recording.h"
#include "script/script_file.h"
#include "support/temp_dir.h"

namespace lansuo {
namespace {

using testing::FakeClock;
using testing::FakeDesktop;
using testing::FakeInputHooks;
using testing::TempDir;

// Each byte is shade plus its index, wrapping modulo 256, so the square 24-bit picture is never
// one colour, and two shades give different bytes.
std::string Picture(int32_t side, uint8_t shade) {
  std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(shade + i);
  return EncodeBmp24(side, side, pixels.data());
}

// The presses, 1 and 3, are in rising order and each offset lies inside its picture (16,16 in 32
// and 5,6 in 8). Only the first anchor has a window, and its title is not ASCII.
std::vector<Anchor> TwoAnchors() {
  Anchor first{.press = 1, .x = 100, .y = 200, .picture = Picture(32, 7), .offset_x = 16,
               .offset_y = 16};
  first.window = TopWindow{"Gedit", "笔记 - 编辑器", 10, 20, 640, 480};
  Anchor third{.press = 3, .x = 5, .y = 6, .picture = Picture(8, 1), .offset_x = 5, .offset_y = 6};
  return {first, third};
}

TEST(AnchorFile, KeepsEverythingItIsGiven) {
  const std::vector<Anchor> anchors = TwoAnchors();
  const auto decoded = DecodeAnchors(EncodeAnchors(anchors));
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const Anchor& a = anchors[i];
    const Anchor& b = (*decoded)[i];
    // Pictures are compared byte for byte here; windows are checked only for presence, and the
    // first window's fields below.
    EXPECT_EQ(std::tie(a.press, a.x, a.y, a.offset_x, a.offset_y, a.picture),
              std::tie(b.press, b.x, b.y, b.offset_x, b.offset_y, b.picture));
    ASSERT_EQ(a.window.has_value(), b.window.has_value());
  }
  const TopWindow& window = *(*decoded)[0].window;
  EXPECT_EQ(window.class_name, "Gedit");
  EXPECT_EQ(window.title, "笔记 - 编辑器");
  EXPECT_EQ(std::tie(window.x, window.y, window.width, window.height),
            std::make_tuple(10, 20, 640, 480));
  // An empty list is a valid file and decodes to an empty list, not to a failure.
  EXPECT_EQ(DecodeAnchors(EncodeAnchors({}))->size(), 0u);
}

TEST(AnchorFile, RefusesADamagedFileWhole) {
  const std::string good = EncodeAnchors(TwoAnchors());
  std::vector<Anchor> out_of_order = TwoAnchors();
  std::swap(out_of_order[0], out_of_order[1]);
  std::vector<Anchor> offset_outside = TwoAnchors();
  // Offset 8 lies just past the 8-pixel picture, whose columns run from 0 to 7.
  offset_outside[1].offset_x = 8;
  std::vector<Anchor> not_a_picture = TwoAnchors();
  not_a_picture[0].picture = "BMnot really";
  std::vector<Anchor> too_large = TwoAnchors();
  too_large[1].picture = Picture(kMaxAnchorSide + 1, 0);
  std::string lying_size = good;
  // The magic line "lansuo anchors 1\n" is 17 bytes, so this byte lies 20 bytes into the first
  // record. Raising it makes the declared size run past the file's end.
  lying_size[17 + 20] = '\xff';  // the first picture's size
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"another magic", "lansuo anchors 2\n"},
      {"cut short", good.substr(0, good.size() - 1)},
      {"a byte too many", good + "x"},
      {"presses out of order", EncodeAnchors(out_of_order)},
      {"the offset outside the picture", EncodeAnchors(offset_outside)},
      {"no picture", EncodeAnchors(not_a_picture)},
      {"a picture too large", EncodeAnchors(too_large)},
      {"a size past the end", lying_size},
  };
  // Each kind of damage must refuse the whole file rather than return the anchors read before it.
  // Both "cut short" and "a byte too many" fail, so decoding must end exactly at the last byte.
  for (const auto& c : cases) EXPECT_FALSE(DecodeAnchors(c.bytes)) << c.what;
}

TEST(AnchorFile, ReadingBesideARecording) {
  TempDir dir;
  const std::string recording = dir / "take.l";
  EXPECT_EQ(AnchorsPathOf(recording), recording + ".anchors");
  // With no file beside the recording the outcome is kMissing. This is kept apart from kDamaged,
  // which a file with the right magic but a broken body gives.
  EXPECT_EQ(ReadAnchorsOf(recording).outcome, AnchorsRead::Outcome::kMissing);
  ASSERT_TRUE(WriteAnchors(recording, TwoAnchors()));
  const AnchorsRead read = ReadAnchorsOf(recording);
  EXPECT_EQ(read.outcome, AnchorsRead::Outcome::kRead);
  EXPECT_EQ(read.anchors.size(), 2u);
  ASSERT_TRUE(WriteFileAtomic(recording + ".anchors", "lansuo anchors 1\nxx"));
  EXPECT_EQ(ReadAnchorsOf(recording).outcome, AnchorsRead::Outcome::kDamaged);
  // A take without anchors leaves none of an earlier take of the same path.
  ASSERT_TRUE(WriteAnchors(recording, {}));
  // Writing an empty list removes the file instead of leaving an empty one, so an older take's
  // anchors never pair with a newer recording.
  EXPECT_FALSE(IsFile(recording + ".anchors"));
}

struct AnchorRecordingTest : ::testing::Test {
  // The fake hooks feed the HookRegistry the recorder uses, the buffer takes its times from the
  // fake clock, and the 800x600 fake desktop is handed to the taker twice.
  FakeClock clock{700'000};
  FakeInputHooks platform;
  HookRegistry hooks{platform};
  RecordBuffer buffer{clock};
  FakeDesktop desktop{800, 600};
  AnchorTaker taker{desktop, &desktop};
  TempDir dir;

  // Pushes one raw event into the fake hooks as if the platform had sent it. The wheel press below
  // puts 120 in the high 16 bits of mouse_data.
  void Mouse(uint32_t message, int32_t x, int32_t y, uint32_t mouse_data = 0) {
    platform.Push(RawMouseEvent{.message = message, .x = x, .y = y, .mouse_data = mouse_data});
  }
};

TEST_F(AnchorRecordingTest, EachPressKeepsThePictureAroundItAndItsWindow) {
  desktop.Paint(100, 100, 200, 150, 1);
  desktop.windows.push_back({"Calc", "计算器", 90, 80, 300, 200});
  ASSERT_TRUE(StartRecording(buffer, hooks, kDefaultHotkey, &taker).mouse);
  Mouse(512, 150, 120);
  Mouse(513, 150, 120);      // press 1, inside the window
  Mouse(514, 150, 120);
  Mouse(516, 5, 590);        // press 2, at the corner: the picture stays on the screen
  Mouse(517, 5, 590);
  Mouse(519, 150, 120);      // the middle button writes no line: no press
  Mouse(522, 150, 120, 120u << 16);  // press 3, the wheel
  const RecordingSaved saved = StopRecording(buffer, hooks, dir.path(), &taker);
  ASSERT_TRUE(saved.written);
  EXPECT_TRUE(saved.anchors_result);

  const AnchorsRead read = ReadAnchorsOf(saved.path);
  ASSERT_EQ(read.outcome, AnchorsRead::Outcome::kRead);
  // Press 2 is over the bare one-colour desktop: no anchor can place it.
  ASSERT_EQ(read.anchors.size(), 2u);
  const Anchor& first = read.anchors[0];
  EXPECT_EQ(std::tie(first.press, first.x, first.y), std::make_tuple(1u, 150, 120));
  EXPECT_EQ(std::tie(first.offset_x, first.offset_y), std::make_tuple(16, 16));
  // The picture is kAnchorSide square with the press at offset 16,16, so it starts at (150 - 16,
  // 120 - 16) = (134, 104).
  EXPECT_EQ(first.picture, desktop.CaptureRectangle(134, 104, kAnchorSide, kAnchorSide));
  ASSERT_TRUE(first.window);
  EXPECT_EQ(first.window->title, "计算器");
  // Press 2 got no anchor yet still counts, so the wheel press keeps number 3.
  EXPECT_EQ(read.anchors[1].press, 3u);
}

TEST_F(AnchorRecordingTest, ThePictureIsMovedInsideTheScreenAndWidenedWhenPlain) {
  // Only the corner's wide surroundings differ from the desktop's grey.
  desktop.Paint(740, 540, 4, 4, 2);
  ASSERT_TRUE(StartRecording(buffer, hooks, kDefaultHotkey, &taker).mouse);
  Mouse(513, 799, 599);
  const RecordingSaved saved = StopRecording(buffer, hooks, dir.path(), &taker);
  const AnchorsRead read = ReadAnchorsOf(saved.path);
  ASSERT_EQ(read.anchors.size(), 1u);
  EXPECT_EQ(std::tie(read.anchors[0].offset_x, read.anchors[0].offset_y),
            std::make_tuple(kWideAnchorSide - 1, kWideAnchorSide - 1));
  EXPECT_FALSE(read.anchors[0].window);
}

TEST_F(AnchorRecordingTest, TheRecordingItselfIsTheSameWithOrWithoutAnchors) {
  desktop.Paint(0, 0, 800, 600, 3);
  std::string with, without;
  // Both takes share one buffer and one set of hooks and use the same 40-step delays, so their
  // scripts can be compared.
  for (AnchorTaker* anchors : {&taker, static_cast<AnchorTaker*>(nullptr)}) {
    ASSERT_TRUE(StartRecording(buffer, hooks, kDefaultHotkey, anchors).mouse);
    clock.Advance(40);
    Mouse(512, 10, 10);
    clock.Advance(40);
    Mouse(513, 10, 10);
    clock.Advance(40);
    Mouse(514, 10, 10);
    const RecordingSaved saved = StopRecording(buffer, hooks, dir.path(), anchors);
    (anchors ? with : without) = ReadWholeFile(saved.path);
    EXPECT_EQ(IsFile(AnchorsPathOf(saved.path)), anchors != nullptr);
  }
  // Byte-identical scripts show that the taker adds nothing to the recording itself.
  EXPECT_EQ(with, without);
}

TEST_F(AnchorRecordingTest, ABurstOfPressesLosesNoLine) {
  desktop.Paint(0, 0, 800, 600, 4);
  ASSERT_TRUE(StartRecording(buffer, hooks, kDefaultHotkey, &taker).mouse);
  constexpr int kPresses = 2500;  // 5,000 events
  for (int i = 0; i < kPresses; ++i) {
    Mouse(513, i % 800, i % 600);
    Mouse(514, i % 800, i % 600);
  }
  const RecordingSaved saved = StopRecording(buffer, hooks, dir.path(), &taker);
  const std::string text = ReadScriptFile(saved.path);
  // Each press adds the same number of '|' marks, so a lost line would lower this count.
  EXPECT_EQ(std::count(text.begin(), text.end(), '|'), 4 * kPresses - 1);
  const AnchorsRead read = ReadAnchorsOf(saved.path);
  ASSERT_EQ(read.outcome, AnchorsRead::Outcome::kRead);
  EXPECT_EQ(read.anchors.size(), static_cast<size_t>(kPresses));
  // There is one anchor per press, numbered from 1 up to the last press, even in a burst of 5,000
  // events.
  EXPECT_EQ(read.anchors.back().press, static_cast<uint32_t>(kPresses));
}

}  // namespace
}  // namespace lansuo
