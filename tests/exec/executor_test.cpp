// The executor on the fake platform and virtual time: the records a script
// sends and when.
#include "exec/executor.h"
#include "imagesearch/any_scale_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "base/files.h"
#include "base/folders.h"
#include "base/text.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_input_sink.h"
#include "fakes/fake_picture_search.h"
#include "fakes/fake_random.h"
#include "fakes/fake_screen.h"
#include "script/script_file.h"
#include "support/temp_dir.h"
#include "support/utf8_path.h"

namespace lansuo {
namespace {

using testing::FakeClock;
using testing::FakeInputSink;
using testing::FakePictureSearch;
using testing::FakeRandom;
using testing::FakeScreen;
using testing::TempDir;
using Lines = std::vector<std::string>;
using Ranges = std::vector<std::pair<int32_t, int32_t>>;

class ExecutorTest : public ::testing::Test {
 protected:
  ExecutorTest() {
    CreateFolderPath(RecordingsFolder(dir.path()));
    CreateFolderPath(MacroFolder(dir.path(), "M") + "/Pic");
  }

  RunSetup MakeSetup() {
    return RunSetup{.sink = sink, .clock = clock, .screen = screen, .random = random,
                    .data_root = dir.path(), .stop = stop.get_token(), .pictures = pictures};
  }
  void Run(std::string_view plaintext, ScriptKind kind, uint64_t passes = 1) {
    RunRepeatedly(MakeSetup(), plaintext, MacroFolder(dir.path(), "M"), kind, passes);
  }
  void Recording(std::string_view plaintext, uint64_t passes = 1) {
    Run(plaintext, ScriptKind::kRecording, passes);
  }
  void Macro(std::string_view plaintext, uint64_t passes = 1) {
    Run(plaintext, ScriptKind::kMacro, passes);
  }
  void SaveRecording(const std::string& name, std::string_view plaintext) {
    ASSERT_TRUE(WriteScriptFile(RecordingsFolder(dir.path()) + "/" + name + ".l", plaintext));
  }
  // The sent records as "T key CODE" for keys, the dry run's text for the rest.
  Lines Sent() { return sink.Lines(); }
  std::string KeyLetters() {
    std::string letters;
    for (const auto& s : sink.sent()) {
      if (s.record.type == kInputKeyboard) letters += static_cast<char>(s.record.key.vk);
    }
    return letters;
  }

  TempDir dir;
  FakeClock clock;
  FakeInputSink sink{&clock};
  FakeScreen screen;
  FakeRandom random;
  FakePictureSearch pictures;
  std::stop_source stop;
};

// The recorder writes after each event the gap that came before it; the
// replay waits that gap before the event, each pass the same.
TEST_F(ExecutorTest, RecordingWaitsEachGapBeforeItsEvent) {
  Recording("124,640,360|160,1520|125|160,95|126|160,110", 2);
  EXPECT_EQ(Sent(), (Lines{"1520 mouse 21857 21866 0 0x8001", "1615 mouse 640 360 0 0x0002",
                           "1725 mouse 640 360 0 0x0004", "3245 mouse 21857 21866 0 0x8001",
                           "3340 mouse 640 360 0 0x0002", "3450 mouse 640 360 0 0x0004"}));
  EXPECT_EQ(clock.now(), 3450u);

  // A quick click after a long pause stays a quick click, not a long hold.
  sink.Clear();
  clock = FakeClock();
  Recording("124,10,10|160,0|125|160,342|126|160,40");
  EXPECT_EQ(Sent(), (Lines{"0 mouse 342 608 0 0x8001", "342 mouse 10 10 0 0x0002",
                           "382 mouse 10 10 0 0x0004"}));
  // A wait line that follows no event is waited where it stands.
  sink.Clear();
  clock = FakeClock();
  Recording("160,5|160,7|101,65|160,20|160,30|102,65");
  EXPECT_EQ(Sent(), (Lines{"32 key 65 0x1e 0x0000", "62 key 65 0x1e 0x0002"}));
}

TEST_F(ExecutorTest, EveryCodeOfTheTable) {
  random.queue = {0, 8, 4, 2};
  Recording("124,-12,300|125|126|133|127|128|134|131|132|101,65|102,65|103,162|160,7|"
            "999|1|01|abc|124,5,5,extra");
  EXPECT_EQ(Sent(),
            (Lines{"0 mouse -409 18222 0 0x8001", "0 mouse -12 300 0 0x0002",
                   "0 mouse -12 300 0 0x0004", "0 mouse -12 300 0 0x0002",
                   "25 mouse -12 300 0 0x0004", "25 mouse -12 300 0 0x0008",
                   "25 mouse -12 300 0 0x0010", "25 mouse -12 300 0 0x0008",
                   "58 mouse -12 300 0 0x0010", "58 mouse 0 0 120 0x0800",
                   "58 mouse 0 0 -120 0x0800", "58 key 65 0x1e 0x0000", "58 key 65 0x1e 0x0002",
                   "65 key 17 0x1d 0x0000", "94 key 17 0x1d 0x0002",
                   "94 mouse 171 304 0 0x8001"}));
}

TEST_F(ExecutorTest, MissingParametersReadAsZeroAndEmptyLinesDoNothing) {
  Recording("124|125||126|101|102,|103|160|160,-5|160,abc|160,2.9|127");
  EXPECT_EQ(Sent(), (Lines{"0 mouse 0 0 0 0x8001", "0 mouse 0 0 0 0x0002",
                           "0 mouse 0 0 0 0x0004", "2 mouse 0 0 0 0x0008",
                           "2 mouse 0 0 0 0x0010"}));  // released as the run ends
  EXPECT_TRUE(random.asked.empty());
}

TEST_F(ExecutorTest, WaitLinesOfAMacroAreSecondsWithARandomPart) {
  random.queue = {2};
  Macro("101,65|160,3,5|101,66|160,-2,-3|101,67|160,2147483647,0|101,68");
  EXPECT_EQ(Sent(), (Lines{"0 key 65 0x1e 0x0000", "5000 key 66 0x30 0x0000",
                           "5000 key 67 0x2e 0x0000", "2147483652000 key 68 0x20 0x0000",
                           "2147483652000 key 68 0x20 0x0002", "2147483652000 key 67 0x2e 0x0002",
                           "2147483652000 key 66 0x30 0x0002",
                           "2147483652000 key 65 0x1e 0x0002"}));
  EXPECT_EQ(random.asked, (Ranges{{0, 5}, {0, 0}, {0, 0}}));
  // The same line in a recording: milliseconds, the rest ignored.
  sink.Clear();
  clock = FakeClock();
  Recording("160,3,5|101,65");
  EXPECT_EQ(Sent(), (Lines{"3 key 65 0x1e 0x0000", "3 key 65 0x1e 0x0002"}));
}

TEST_F(ExecutorTest, LoopRepeatsEverythingAboveIt) {
  // A, B, loop 2, C, loop 3: A and B twelve times each, C four times.
  Macro("101,65|101,66|001,2|101,67|001,3");
  EXPECT_EQ(KeyLetters(), "ABABABCABABABCABABABCABABABC" "CBA");  // then the releases
  EXPECT_EQ(clock.now(), 1100u) << "100 ms after each of the 2 + 3 * (2 + 1) repetitions";

  for (const char* script : {"001,3", "101,65|001,0|001,-4|001|001,abc"}) {
    sink.Clear();
    clock = FakeClock();
    Macro(script);
    EXPECT_EQ(clock.now(), std::string(script) == "001,3" ? 300u : 0u) << script;
    EXPECT_EQ(KeyLetters(), std::string(script) == "001,3" ? "" : "AA") << script;
  }
}

TEST_F(ExecutorTest, ReplayLineRunsTheRecordingWithItsOwnMillisecondsAndWaitsSeconds) {
  SaveRecording("REC", "125|160,1500|126|160,10");
  random.always_high = true;
  Macro("124,100,100|777,REC,2,5,2|101,65");
  // The nested run has its own pointer memory: its buttons carry 0, 0.
  EXPECT_EQ(Sent(), (Lines{"0 mouse 3416 6074 0 0x8001", "1500 mouse 0 0 0 0x0002",
                           "1510 mouse 0 0 0 0x0004", "8010 mouse 0 0 0 0x0002",
                           "8020 mouse 0 0 0 0x0004", "13020 key 65 0x1e 0x0000",
                           "13020 key 65 0x1e 0x0002"}));
  EXPECT_EQ(random.asked, (Ranges{{2, 5}, {2, 5}})) << "bounds in either order";

  sink.Clear();
  clock = FakeClock();
  random.asked.clear();
  Macro("777,REC,1,-3,0|777,REC,0,1,1|777,REC,-1,1,1");
  EXPECT_EQ(random.asked, (Ranges{{0, 0}})) << "a bound below 0 counts as 0";
  EXPECT_EQ(clock.now(), 1510u);
}

TEST_F(ExecutorTest, ReplayOfAMissingRecordingStillWaitsAndBadNamesDoNothing) {
  random.always_high = true;
  Macro("777,NOPE,3,1,1");
  EXPECT_TRUE(sink.sent().empty());
  EXPECT_EQ(clock.now(), 3000u);

  SaveRecording("REC", "125");
  clock = FakeClock();
  for (const char* line : {"777,../录制脚本/REC,1,1,1", "777,a/REC,1,1,1", "777,,1,1,1",
                           "777,..,1,1,1", "777,a\\b,1,1,1", "777"}) {
    Macro(Utf8ToGbk(line));
    EXPECT_TRUE(sink.sent().empty()) << line;
    EXPECT_EQ(clock.now(), 0u) << line;
  }
}

TEST_F(ExecutorTest, ReplaysNestAtMostEightDeep) {
  // A recording that replays itself before its key: levels 1 to 8 each send
  // the key once; the ninth replay line does nothing.
  SaveRecording("SELF", "777,SELF,1,0,0|101,65");
  Macro("777,SELF,1,0,0");
  EXPECT_EQ(KeyLetters(), "AAAAAAAA" "A");  // and the one release at the end
  // In either kind of script, also inside a recording run on its own.
  sink.Clear();
  Recording("777,SELF,1,0,0");
  EXPECT_EQ(KeyLetters(), "AAAAAAAA" "A");
}

class FindPictureTest : public ExecutorTest {
 protected:
  FindPictureTest() {
    WriteFileAtomic(MacroFolder(dir.path(), "M") + "/Pic/P.bmp", "PICTURE");
    screen.size = {800, 600};
    screen.capture = "SCREEN";
  }
  static PictureMatch At(int32_t x, int32_t y) { return {true, x, y}; }
};

TEST_F(FindPictureTest, EveryAttemptSearchesActsAndWaits) {
  pictures.results = {At(100, 50), At(100, 50), At(100, 50)};
  Macro("150,P.bmp,0.9,3,2,0,0");
  // The centre of an 11 x 7 picture at (100, 50) is (105, 53).
  EXPECT_EQ(Sent(), (Lines{"0 mouse 8613 5799 0 0x8001", "0 mouse 105 53 0 0x0002",
                           "25 mouse 105 53 0 0x0004", "2025 mouse 8613 5799 0 0x8001",
                           "2025 mouse 105 53 0 0x0002", "2050 mouse 105 53 0 0x0004",
                           "4050 mouse 8613 5799 0 0x8001", "4050 mouse 105 53 0 0x0002",
                           "4075 mouse 105 53 0 0x0004"}));
  EXPECT_EQ(clock.now(), 6075u);
  ASSERT_EQ(pictures.calls.size(), 3u);
  for (const auto& call : pictures.calls) {
    EXPECT_EQ(call.picture, "PICTURE");
    EXPECT_EQ(call.screen, "SCREEN");
    EXPECT_EQ(call.colour_deviation, "000000-000000");
    EXPECT_EQ(call.accuracy, 0.9f);
    EXPECT_EQ(call.option, 0);
  }
  EXPECT_EQ(screen.captures.size(), 3u);
  EXPECT_EQ(screen.captures[0].width, 800);
  EXPECT_EQ(screen.captures[0].height, 600);
}

// A stop that comes while the screen is read ends the run there: the
// capture is not searched (decoding and searching a whole desktop would only
// delay the stop).
TEST_F(FindPictureTest, AStopDuringTheCaptureEndsTheRunBeforeTheSearch) {
  struct StoppingScreen : FakeScreen {
    std::stop_source* stop = nullptr;
    std::string CaptureScreen(int32_t width, int32_t height) override {
      stop->request_stop();
      return FakeScreen::CaptureScreen(width, height);
    }
  } stopping;
  stopping.stop = &stop;
  stopping.capture = "SCREEN";
  RunSetup setup = MakeSetup();
  RunSetup with_stopping{.sink = setup.sink, .clock = setup.clock, .screen = stopping,
                         .random = setup.random, .data_root = setup.data_root,
                         .stop = setup.stop, .pictures = setup.pictures};
  RunRepeatedly(with_stopping, "150,P.bmp,1,5,0,2,1", MacroFolder(dir.path(), "M"),
                ScriptKind::kMacro, kUntilStopped);
  EXPECT_EQ(stopping.captures.size(), 1u);
  EXPECT_TRUE(pictures.calls.empty());
}

// A seventh field "1" looks at any scale and moves to the centre of the
// match at the size found; any other seventh field, or none, is the search
// at the picture's own size.
TEST_F(FindPictureTest, SeventhFieldOneSearchesAtAnyScaleAndActsOnTheScaledCentre) {
  struct Case {
    const char* fields;
    int32_t option;
    double scale;
    const char* move;
  } cases[] = {
      // 11 x 7 at 150 %: 17 x 11 (16.5 and 10.5 rounded up), centre (108.5, 55.5).
      {"150,P.bmp,1,1,0,2,0,1", kFindAnyScale, 1.5, "0 mouse 8859 6018 0 0x8001"},
      {"150,P.bmp,1,1,0,2,0", 0, 1.0, "0 mouse 8613 5799 0 0x8001"},
      {"150,P.bmp,1,1,0,2,0,0", 0, 1.0, "0 mouse 8613 5799 0 0x8001"},
      {"150,P.bmp,1,1,0,2,0,yes", 0, 1.0, "0 mouse 8613 5799 0 0x8001"},
  };
  for (const Case& c : cases) {
    sink.Clear();
    clock = FakeClock();
    pictures.calls.clear();
    PictureMatch match = At(100, 50);
    match.scale = c.scale;
    pictures.results = {match};
    Macro(c.fields);
    ASSERT_EQ(pictures.calls.size(), 1u) << c.fields;
    EXPECT_EQ(pictures.calls[0].option, c.option) << c.fields;
    EXPECT_EQ(Sent(), (Lines{c.move})) << c.fields;
  }
}

TEST_F(FindPictureTest, ActionsMoveClickOrDoubleClick) {
  struct Case {
    const char* action;
    Lines sent;
  } cases[] = {
      {"2", {"0 mouse 8613 5799 0 0x8001"}},
      {"1",
       {"0 mouse 8613 5799 0 0x8001", "0 mouse 105 53 0 0x0002", "25 mouse 105 53 0 0x0004",
        "50 mouse 105 53 0 0x0002", "75 mouse 105 53 0 0x0004"}},
      {"02", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    sink.Clear();
    clock = FakeClock();
    pictures.results = {At(100, 50)};
    Macro(std::string("150,P.bmp,1,1,0,") + c.action + ",0");
    EXPECT_EQ(Sent(), c.sent) << c.action;
  }
}

// The capture covers every monitor; a match in it is a place on the desktop,
// left of or above the primary screen for a negative corner.
TEST_F(FindPictureTest, AMatchIsMovedToOnTheMonitorItWasFoundOn) {
  screen.desktop = {-800, -100, 1600, 700};
  pictures.results = {At(100, 50)};
  Macro("150,P.bmp,1,1,0,0,0");
  // The centre (105, 53) of the capture is the screen point (-695, -47).
  EXPECT_EQ(Sent(), (Lines{"0 mouse 4304 4970 0 0xc001", "0 mouse -695 -47 0 0x0002",
                           "25 mouse -695 -47 0 0x0004"}));
  ASSERT_EQ(screen.captures.size(), 1u);
  EXPECT_EQ(screen.captures[0].width, 1600);
  EXPECT_EQ(screen.captures[0].height, 700);
}

TEST_F(FindPictureTest, UntilFoundRepeatsWholePassesUntilOneActs) {
  pictures.results = {{}, {}, {}, At(0, 0)};
  Macro("150,P.bmp,1,2,1,2,1");
  EXPECT_EQ(pictures.calls.size(), 4u) << "the pass that acted runs to its end";
  EXPECT_EQ(Sent(), (Lines{"3000 mouse 411 329 0 0x8001"}));
  EXPECT_EQ(clock.now(), 4000u);
}

TEST_F(FindPictureTest, AnUnknownActionWithUntilFoundSearchesUntilStopped) {
  pictures.otherwise = At(10, 10);
  clock.StopAt(60'000, stop);
  Macro("150,P.bmp,1,1,1,7,1|101,65");
  EXPECT_EQ(pictures.calls.size(), 60u);
  EXPECT_TRUE(sink.sent().empty());
  EXPECT_EQ(clock.now(), 60'000u);
}

TEST_F(FindPictureTest, BadPictureNamesDoNothingAndAMissingPictureIsNotFound) {
  for (const char* name : {"../P.bmp", "Pic/P.bmp", "", ".."}) {
    Macro(std::string("150,") + name + ",1,3,1,0,1");
  }
  EXPECT_TRUE(pictures.calls.empty());
  EXPECT_EQ(clock.now(), 0u);

  Macro("150,Q.bmp,1,2,1,0,0");
  ASSERT_EQ(pictures.calls.size(), 2u);
  EXPECT_EQ(pictures.calls[0].picture, "");
  EXPECT_EQ(clock.now(), 2000u);
}

TEST_F(ExecutorTest, AStopDuringALongWaitReturnsAtOnceAndReleasesTheButton) {
  clock.StopAt(1000, stop);
  Recording("125|160,0|126|160,3600000", kUntilStopped);
  EXPECT_EQ(Sent(), (Lines{"0 mouse 0 0 0 0x0002", "1000 mouse 0 0 0 0x0004"}));
  EXPECT_EQ(clock.now(), 1000u);
}

TEST_F(ExecutorTest, TheStopIsCheckedBeforeEveryRecord) {
  sink.StopAfter(2, stop);
  Macro("125|133|101,65|777,REC,5,1,1|001,5", kUntilStopped);
  EXPECT_EQ(Sent(), (Lines{"0 mouse 0 0 0 0x0002", "0 mouse 0 0 0 0x0002",
                           "0 mouse 0 0 0 0x0004"}));  // nothing after the stop but the release
  EXPECT_EQ(clock.now(), 0u);
}

TEST_F(ExecutorTest, PassesThatDoNothingAreAMillisecondApart) {
  // So a script that sends nothing and waits nothing never spins a core.
  Recording("", 1'000'000);
  EXPECT_EQ(clock.now(), 999'999u);
  clock = FakeClock();
  Recording("||160,0|001,0|777,NONE,1000,0,0", 1'000);
  EXPECT_EQ(clock.now(), 999u + 1000u * 999u) << "and so are the replays of nothing";
  EXPECT_TRUE(sink.sent().empty());
  // A pass that sends something, or waits, is not idle.
  clock = FakeClock();
  Recording("101,65|102,65", 1'000);
  EXPECT_EQ(clock.now(), 0u);

  std::jthread task([this](std::stop_token) { Recording("", kUntilStopped); });
  stop.request_stop();
  task.join();  // returns: the endless run saw the stop
}

TEST_F(ExecutorTest, ScheduleKeepsTimeAgainstTheDeadlineAndRestartsAfterAStall) {
  // A sink that takes 7 ms per record, and 500 ms for the third one.
  struct SlowSink : FakeInputSink {
    using FakeInputSink::FakeInputSink;
    FakeClock* clock = nullptr;
    void Send(const InputRecord& record) override {
      FakeInputSink::Send(record);
      clock->Advance(sent().size() == 3 ? 500 : 7);
    }
  } slow{&clock};
  slow.clock = &clock;
  RunSetup setup = MakeSetup();
  RunSetup slow_setup{.sink = slow, .clock = clock, .screen = screen, .random = random,
                      .data_root = setup.data_root, .stop = setup.stop, .pictures = pictures};
  RunRepeatedly(slow_setup, "101,65|160,100|102,65|160,100", RecordingsFolder(dir.path()),
                ScriptKind::kRecording, 3);
  Lines times;
  for (const auto& s : slow.sent()) times.push_back(std::to_string(s.time_ms));
  // The schedule starts anew once the first record has gone (its 7 ms are
  // not taken out of the pause after it); no drift from the 7 ms after that;
  // after the stall the schedule counts from then.
  EXPECT_EQ(times, (Lines{"100", "207", "307", "807", "907", "1007"}));
}

// A platform that sets itself up at the first record it is given: that
// record goes out late, and the gaps after it are still those recorded, not
// the first one shortened to catch up.
TEST_F(ExecutorTest, ASlowFirstRecordDoesNotShortenTheGapAfterIt) {
  struct SlowFirstSink : FakeInputSink {
    using FakeInputSink::FakeInputSink;
    FakeClock* clock = nullptr;
    void Send(const InputRecord& record) override {
      if (sent().empty()) clock->Advance(25);
      FakeInputSink::Send(record);  // stamped when it has gone
    }
  } slow{&clock};
  slow.clock = &clock;
  RunSetup setup = MakeSetup();
  RunSetup slow_setup{.sink = slow, .clock = clock, .screen = screen, .random = random,
                      .data_root = setup.data_root, .stop = setup.stop, .pictures = pictures};
  const std::pair<const char*, size_t> cases[] = {
      {"124,1,2|160,0|124,3,4|160,40|124,5,6|160,40", 3},
      {"101,65|160,30|102,65|160,40", 2},  // a pause before the first record
  };
  for (auto [script, records] : cases) {
    slow.Clear();
    RunRepeatedly(slow_setup, script, RecordingsFolder(dir.path()), ScriptKind::kRecording, 1);
    ASSERT_EQ(slow.sent().size(), records) << script;
    for (size_t i = 1; i < records; ++i) {
      EXPECT_EQ(slow.sent()[i].time_ms - slow.sent()[i - 1].time_ms, 40u) << script << " gap " << i;
    }
  }
}

TEST_F(ExecutorTest, RunScriptStopsBeforeItsStopLine) {
  RunScript(MakeSetup(), "101,65|101,66|101,67", dir.path(), ScriptKind::kRecording, 3);
  RunScript(MakeSetup(), "101,68|101,69", dir.path(), ScriptKind::kRecording, 9);
  RunScript(MakeSetup(), "101,70", dir.path(), ScriptKind::kRecording, 1);
  EXPECT_EQ(KeyLetters(), "ABDE");
}

TEST_F(ExecutorTest, ThreadBodiesReadTheNamedScriptOnce) {
  SaveRecording("0A1B2C3D4E5F6", "101,65|160,10");
  EXPECT_TRUE(ReplayCheckedRecording(MakeSetup(), "0A1B2C3D4E5F6.l", 3));
  EXPECT_EQ(KeyLetters(), "AAAA") << "three downs, and the release at the end of the run";
  EXPECT_EQ(clock.now(), 30u);

  sink.Clear();
  clock = FakeClock();
  ASSERT_TRUE(WriteScriptFile(MacroFolder(dir.path(), "M") + "/" + kMacroScriptFileName,
                              "101,66|160,1,0"));
  EXPECT_TRUE(RunCheckedMacro(MakeSetup(), "M", 2));
  EXPECT_EQ(KeyLetters(), "BB" "B");
  EXPECT_EQ(clock.now(), 2000u) << "a macro waits in seconds";

  sink.Clear();
  for (const char* name : {"", "..", "../M", "a/b"}) {
    EXPECT_FALSE(ReplayCheckedRecording(MakeSetup(), name, 1)) << name;
    EXPECT_FALSE(RunCheckedMacro(MakeSetup(), name, 1)) << name;
  }
  EXPECT_TRUE(ReplayCheckedRecording(MakeSetup(), "missing.l", 5));  // the empty script
  EXPECT_TRUE(sink.sent().empty());
}

// A recording that is a FIFO: executor_posix_test.cpp.
TEST_F(ExecutorTest, AScriptThatCannotBeReadRunsNothingAndSaysWhichAndWhy) {
  const std::string macro = MacroFolder(dir.path(), "M") + "/" + kMacroScriptFileName;
  std::filesystem::create_directory(testing::Utf8Path(macro));
  RunStart start = RunCheckedMacro(MakeSetup(), "M", kUntilStopped);
  EXPECT_FALSE(start);
  EXPECT_EQ(start.path, macro);
  EXPECT_EQ(start.read.error, IoErrc::kNotAFile);
  EXPECT_TRUE(sink.sent().empty());
}

// What a run leaves held when it ends: the keys and buttons it pressed and
// did not release are released, the last pressed first, and nothing else.
TEST_F(ExecutorTest, AnEndedRunReleasesWhatItHolds) {
  struct Case {
    const char* script;
    size_t stop_after;  // records sent before the stop; 0: the run ends by itself
    Lines releases;     // what follows them
  };
  const Case cases[] = {
      // Ctrl and A down, stopped in the pause: A, then Ctrl.
      {"101,17|101,65|102,65|160,5000|102,17", 2,
       {"0 key 65 0x1e 0x0002", "0 key 17 0x1d 0x0002"}},
      // A drag stopped half way: the button comes up where the pointer is.
      {"124,10,10|125|124,500,500|160,100|126|160,100", 3, {"100 mouse 0 0 0 0x0004"}},
      // Shift and the right button, then stopped while the click holds.
      {"101,160|127|160,10|133", 3, {"10 mouse 0 0 0 0x0004", "10 mouse 0 0 0 0x0010",
                                      "10 key 16 0x2a 0x0002"}},
      // Released already: nothing more. A key held at the end of the last
      // pass is released once, not once per pass.
      {"101,65|102,65|125|126", 0, {}},
      {"101,65|101,65", 0, {"0 key 65 0x1e 0x0002"}},
      // The extended right Ctrl is its own key.
      {"101,163|101,17", 0, {"0 key 17 0x1d 0x0002", "0 key 17 0x1d 0x0003"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    sink.Clear();
    clock = FakeClock();
    stop = std::stop_source();
    if (c.stop_after) sink.StopAfter(c.stop_after, stop);
    Recording(c.script, c.stop_after ? kUntilStopped : 2);
    Lines sent = Sent();
    const size_t before = c.stop_after ? c.stop_after : sent.size() - c.releases.size();
    ASSERT_GE(sent.size(), before);
    EXPECT_EQ(Lines(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()), c.releases);
    sink.StopAfter(0, stop);
  }
}

TEST_F(ExecutorTest, FindingUntilFoundWithoutAPauseDoesNotSpin) {
  // Never found, no wait of its own: each round of attempts is
  // kSameScreenLookMs apart, the screen that does not change is searched
  // once, and the stop ends it.
  screen.capture = "SCREEN";
  clock.StopAt(1000, stop);
  Macro("150,P.bmp,1,3,0,0,1");
  EXPECT_EQ(clock.now(), 1000u);
  EXPECT_EQ(pictures.calls.size(), 1u);
  const size_t rounds = 1000 / kSameScreenLookMs;
  EXPECT_GE(screen.captures.size(), 3 * (rounds - 1));
  EXPECT_LE(screen.captures.size(), 3 * (rounds + 1));
}

// Without a wait, each look captures the screen, and only a screen that
// differs from the one last searched in vain is searched; a picture that
// shows is found at the next round.
TEST_F(FindPictureTest, LookingWithoutAWaitSearchesOnlyAChangedScreen) {
  screen.coming = {"A", "A", "A", "B", "B", "C"};
  pictures.results = {{}, {}, At(0, 0)};
  Macro("150,P.bmp,1,1,0,2,1");
  ASSERT_EQ(pictures.calls.size(), 3u);
  EXPECT_EQ(pictures.calls[0].screen, "A");
  EXPECT_EQ(pictures.calls[1].screen, "B");
  EXPECT_EQ(pictures.calls[2].screen, "C");
  EXPECT_EQ(screen.captures.size(), 6u);
  EXPECT_EQ(clock.now(), 5u * kSameScreenLookMs);
  EXPECT_EQ(Sent(), (Lines{"125 mouse 411 329 0 0x8001"}));

  // With a wait, every attempt is searched, the same screen or not.
  pictures.calls.clear();
  pictures.results = {{}, {}, {}};
  Macro("150,P.bmp,1,3,1,0,0");
  EXPECT_EQ(pictures.calls.size(), 3u);
}


}  // namespace
}  // namespace lansuo
