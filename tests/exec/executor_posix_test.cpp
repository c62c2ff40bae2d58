// The executor's cases that need POSIX files (a FIFO); executor_test.cpp has
// the rest.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <stop_token>

#include "base/folders.h"
#include "exec/executor.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_input_sink.h"
#include "fakes/fake_picture_search.h"
#include "fakes/fake_random.h"
#include "fakes/fake_screen.h"
#include "support/temp_dir.h"

namespace lansuo {
namespace {

using testing::FakeClock;
using testing::FakeInputSink;
using testing::FakePictureSearch;
using testing::FakeRandom;
using testing::FakeScreen;
using testing::TempDir;

// A recording that is a FIFO must be refused: the start is false, names the full path of the FIFO
// with kNotAFile as the reason, and no input is sent.
TEST(ExecutorPosix, ARecordingThatIsAFifoRunsNothingAndSaysWhichAndWhy) {
  TempDir dir;
  FakeClock clock;
  FakeInputSink sink{&clock};
  FakeScreen screen;
  FakeRandom random;
  FakePictureSearch pictures;
  std::stop_source stop;
  // mkfifo does not create parent folders, so the recordings folder has to exist first.
  CreateFolderPath(RecordingsFolder(dir.path()));
  const std::string path = RecordingsFolder(dir.path()) + "/fifo.l";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);  // would block a plain open for ever
  const RunSetup setup{.sink = sink, .clock = clock, .screen = screen, .random = random,
                       .data_root = dir.path(), .stop = stop.get_token(), .pictures = pictures};
  // Nothing ever requests a stop here, so with kUntilStopped, returning at all shows the FIFO was
  // turned away before any pass ran.
  RunStart start = ReplayCheckedRecording(setup, "fifo.l", kUntilStopped);
  EXPECT_FALSE(start);
  EXPECT_EQ(start.path, path);
  // A missing recording runs as the empty script and succeeds, so this error is what marks a FIFO
  // apart from a missing file.
  EXPECT_EQ(start.read.error, IoErrc::kNotAFile);
  EXPECT_TRUE(sink.sent().empty());
}

}  // namespace
}  // namespace lansuo
