// The dry run's printer: a run that never advances the virtual time still ends.
#include "dryrun/record_printer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/folders.h"
#include "dryrun/picture_screen.h"
#include "dryrun/virtual_clock.h"
#include "exec/executor.h"
#include "exec/random_source.h"
#include "script/script_file.h"
#include "support/temp_dir.h"

namespace lansuo {
namespace {

TEST(DryRun, StopsAfterItsNumberOfRecords) {
  testing::TempDir dir;
  // A recording that replays itself with no wait: no --stop-at could end it.
  ASSERT_TRUE(CreateFolderPath(RecordingsFolder(dir.path())));
  ASSERT_TRUE(WriteScriptFile(RecordingsFolder(dir.path()) + "/SELF.l",
                              "124,1,1|777,SELF,2147483647,0,0"));
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  std::stop_source stop;
  VirtualClock clock;
  RecordPrinter printer(clock, out, stop, 1000);
  PictureScreen screen("", {1920, 1080});
  SeededRandom random(1);
  RunSetup setup{.sink = printer, .clock = clock, .screen = screen, .random = random,
                 .data_root = dir.path(), .stop = stop.get_token()};
  RunRepeatedly(setup, "777,SELF,1,0,0", MacroFolder(dir.path(), "M"), ScriptKind::kMacro,
                kUntilStopped);
  ASSERT_TRUE(printer.Flush());
  EXPECT_TRUE(printer.reached_limit());
  std::fseek(out, 0, SEEK_SET);
  int lines = 0;
  for (int c; (c = std::fgetc(out)) != EOF;) lines += c == '\n';
  EXPECT_EQ(lines, 1000);
  std::fclose(out);
}

// Searches that find nothing send nothing, and with no wait they never
// advance the virtual time: the number of searches ends such a run.
TEST(DryRun, StopsAfterItsNumberOfPictureSearches) {
  testing::TempDir dir;
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  std::stop_source stop;
  VirtualClock clock;
  clock.StopAt(1000, stop);  // as --stop-at 1000, which the time never reaches
  RecordPrinter printer(clock, out, stop);
  PictureScreen screen("", {1920, 1080}, &stop, 500);
  SeededRandom random(1);
  RunSetup setup{.sink = printer, .clock = clock, .screen = screen, .random = random,
                 .data_root = dir.path(), .stop = stop.get_token()};
  RunRepeatedly(setup, "150,P.bmp,1,2147483647,0,0,0|101,65", MacroFolder(dir.path(), "M"),
                ScriptKind::kMacro, kUntilStopped);
  ASSERT_TRUE(printer.Flush());
  EXPECT_TRUE(screen.reached_limit());
  EXPECT_FALSE(printer.reached_limit());
  EXPECT_EQ(std::ftell(out), 0) << "the key line after it is never reached";
  std::fclose(out);

  // A run that searches less is not stopped by the limit.
  std::stop_source stop2;
  PictureScreen few("", {1920, 1080}, &stop2, 500);
  std::FILE* out2 = std::tmpfile();
  ASSERT_NE(out2, nullptr);
  RecordPrinter quiet(clock, out2, stop2);
  RunSetup setup2{.sink = quiet, .clock = clock, .screen = few, .random = random,
                  .data_root = dir.path(), .stop = stop2.get_token()};
  RunRepeatedly(setup2, "150,P.bmp,1,499,0,0,0", MacroFolder(dir.path(), "M"),
                ScriptKind::kMacro, 1);
  EXPECT_FALSE(few.reached_limit());
  EXPECT_FALSE(stop2.stop_requested());
  ASSERT_TRUE(quiet.Flush());
  std::fclose(out2);
}

TEST(DryRun, PrintsTheReleasesOfAStoppedRun) {
  testing::TempDir dir;
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  std::stop_source stop;
  VirtualClock clock;
  clock.StopAt(1000, stop);  // as --stop-at 1000
  RecordPrinter printer(clock, out, stop);
  PictureScreen screen("", {1920, 1080});
  SeededRandom random(1);
  RunSetup setup{.sink = printer, .clock = clock, .screen = screen, .random = random,
                 .data_root = dir.path(), .stop = stop.get_token()};
  RunRepeatedly(setup, "101,17|125|126|160,5000|102,17", RecordingsFolder(dir.path()),
                ScriptKind::kRecording, 1);
  ASSERT_TRUE(printer.Flush());
  std::string text(4096, '\0');
  std::fseek(out, 0, SEEK_SET);
  text.resize(std::fread(text.data(), 1, text.size(), out));
  EXPECT_EQ(text,
            "0 key 17 0x1d 0x0000\n0 mouse 0 0 0 0x0002\n"
            "1000 mouse 0 0 0 0x0004\n1000 key 17 0x1d 0x0002\n");
  std::fclose(out);
}

}  // namespace
}  // namespace lansuo
