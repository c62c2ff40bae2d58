// lansuo-cli's replay speed, jitter and click command, driven from outside
// through their dry runs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>

#include "base/folders.h"
#include "script/cipher.h"
#include "script/script_file.h"
#include "support/run_program.h"

namespace lansuo {
namespace {

using testing::ProgramResult;
using testing::RunProgram;
using testing::TempDir;
using Lines = std::vector<std::string>;

// Each test gets a fresh temporary data root holding one recording, take.l, which the test runs
// the real program against.
class TimingCli : public ::testing::Test {
 protected:
  // kScriptKeyVariable is unset before the script is written, so its value in the caller's
  // environment cannot reach WriteScriptFile.
  TimingCli() {
    ::unsetenv(kScriptKeyVariable);
    CreateFolderPath(RecordingsFolder(dir.path()));
    // A move, a click after 1520 ms held 95 ms, a key after 110 ms.
    take = RecordingsFolder(dir.path()) + "/take.l";
    EXPECT_TRUE(WriteScriptFile(take, "124,640,360|160,1520|125|160,95|126|160,110|103,65|160,7"));
  }

  ProgramResult Cli(std::vector<std::string> args) {
    // --data-root is placed ahead of the command, so every run reads take.l and its folder under
    // the temporary directory.
    args.insert(args.begin(), {"--data-root", dir.path()});
    return RunProgram(LANSUO_CLI, args);
  }
  static Lines Split(const std::string& out) {
    Lines lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The first field of each line: its virtual time.
  static std::vector<uint64_t> Times(const std::string& out) {
    std::vector<uint64_t> times;
    // std::stoull skips leading space and stops at the first non-digit, so "760 mouse ..." yields
    // 760; a line that does not start with a number throws.
    for (const std::string& line : Split(out)) times.push_back(std::stoull(line));
    return times;
  }

  TempDir dir;
  std::string take;
};

// Only the recording's gaps are divided by the factor: the 1520 ms gap becomes 760 at 2 and 3040
// at 0.5, and the 95 ms hold adds 48 at 2 and 190 at 0.5.
TEST_F(TimingCli, SpeedDividesTheRecordingsGapsAndInstantLeavesThemOut) {
  const ProgramResult plain = Cli({"run", take, "--dry-run", "--seed", "1"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  // The key's own hold (25 ms and a seeded part) is the macro layer's, not a gap.
  const std::vector<uint64_t> at1 = Times(plain.out);
  ASSERT_EQ(at1.size(), 5u);
  // An explicit factor of 1 must give output byte for byte equal to leaving --speed out.
  EXPECT_EQ(Cli({"run", take, "--dry-run", "--seed", "1", "--speed", "1"}).out, plain.out);
  struct Case {
    const char* speed;
    std::vector<uint64_t> times;
  };
  for (const Case& c : {Case{"2", {760, 808, 863, 866}}, Case{"0.5", {3040, 3230, 3450, 3464}},
                        Case{"instant", {0, 0, 0, 0}}}) {
    const ProgramResult r = Cli({"run", take, "--dry-run", "--seed", "1", "--speed", c.speed});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<uint64_t> times = Times(r.out);
    ASSERT_EQ(times.size(), 5u) << c.speed;
    // The key's release comes its hold after its press, at every speed.
    EXPECT_EQ(times[4] - times[3], at1[4] - at1[3]) << c.speed;
    // The release is dropped before comparing, because its time comes from the seeded hold rather
    // than from the case's list.
    times.pop_back();
    EXPECT_EQ(times, c.times) << c.speed;
  }
}

// Twenty loops give the jitter enough draws for two seeds to differ in their output.
TEST_F(TimingCli, TheSameSeedGivesTheSameJitteredRunAndAnotherSeedAnother) {
  auto run = [&](const char* seed) {
    return Cli({"run", take, "--dry-run", "--loops", "20", "--jitter-wait", "30",
                "--jitter-pixels", "4", "--seed", seed});
  };
  const ProgramResult a = run("7");
  ASSERT_EQ(a.exit_code, 0) << a.err;
  EXPECT_EQ(run("7").out, a.out);
  EXPECT_NE(run("8").out, a.out);
  // The same seed without jitter options must print differently, which shows the jitter moved at
  // least one time or point.
  EXPECT_NE(Cli({"run", take, "--dry-run", "--loops", "20", "--seed", "7"}).out, a.out);
  // Without jitter the options change nothing.
  EXPECT_EQ(Cli({"run", take, "--dry-run", "--seed", "7", "--jitter-wait", "0",
                 "--jitter-pixels", "0"}).out,
            Cli({"run", take, "--dry-run", "--seed", "7"}).out);
}

// Each case lists every expected line: with no --interval, presses come 100 ms apart, and with
// --interval 40 and --hold 5 the second press is at 45, so the interval runs from press to press.
TEST_F(TimingCli, ClickPrintsTheClicksItsChoicesAsk) {
  struct Case {
    std::vector<std::string> args;
    Lines lines;
  };
  // --at adds an absolute move before the click, and --stop-at 70 with --interval 30 allows no
  // --count, ending after the press at 60.
  const Case cases[] = {
      {{"--count", "2"}, {"0 mouse 0 0 0 0x0006", "100 mouse 0 0 0 0x0006"}},
      {{"--count", "2", "--interval", "40", "--button", "right", "--hold", "5"},
       {"0 mouse 0 0 0 0x0008", "5 mouse 0 0 0 0x0010", "45 mouse 0 0 0 0x0008",
        "50 mouse 0 0 0 0x0010"}},
      {{"--count", "1", "--double", "--button", "middle"},
       {"0 mouse 0 0 0 0x0060", "0 mouse 0 0 0 0x0060"}},
      {{"--count", "1", "--at", "640,360", "--screen-size", "1280x720"},
       {"0 mouse 32794 32814 0 0x8001", "0 mouse 0 0 0 0x0006"}},
      {{"--interval", "30", "--stop-at", "70"},
       {"0 mouse 0 0 0 0x0006", "30 mouse 0 0 0 0x0006", "60 mouse 0 0 0 0x0006"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"click", "--dry-run"};
    // The case's options follow "click --dry-run", so args[2] names the case in a failure message.
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult r = Cli(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Split(r.out), c.lines) << args[2];
  }
  // Thirty jittered clicks at one point must repeat exactly under one seed and differ under
  // another.
  auto jittered = [&](const char* seed) {
    return Cli({"click", "--dry-run", "--count", "30", "--at", "100,100", "--jitter-pixels", "3",
                "--jitter-wait", "50", "--seed", seed})
        .out;
  };
  EXPECT_EQ(jittered("5"), jittered("5"));
  EXPECT_NE(jittered("5"), jittered("6"));
}

// Every refusal must exit with 2, print nothing on stdout, and state the problem on stderr.
TEST_F(TimingCli, OutOfRangeChoicesAreRefusedWithWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"run", take, "--dry-run", "--speed", "0.05"}, "--speed needs a factor from 0.1 to 10"},
      {{"run", take, "--dry-run", "--speed", "11"}, "--speed needs a factor from 0.1 to 10"},
      {{"run", take, "--dry-run", "--speed", "fast"}, "--speed needs"},
      {{"run", take, "--dry-run", "--jitter-wait", "101"}, "--jitter-wait needs"},
      {{"run", take, "--dry-run", "--jitter-wait", "-5"}, "--jitter-wait needs"},
      {{"run", take, "--dry-run", "--jitter-pixels", "1.5"}, "--jitter-pixels needs"},
      {{"click", "--dry-run"}, "--dry-run needs --count N"},
      {{"click", "--dry-run", "--stop-at", "50", "--interval", "0"}, "--dry-run needs --count N"},
      {{"click", "--count", "0", "--dry-run"}, "--count needs"},
      {{"click", "--count", "2", "--dry-run", "--button", "Left"}, "--button needs"},
      {{"click", "--count", "2", "--dry-run", "--at", "5"}, "--at needs X,Y"},
      {{"click", "--count", "2", "--dry-run", "--hold", "10001"}, "--hold needs"},
      {{"click", "--count", "2", "--dry-run", "--interval", "-1"}, "--interval needs"},
      {{"click", "--count", "2", "--dry-run", "--speed", "2"}, "--speed"},
      {{"click", "--count", "2", "--dry-run", "--stop-on-input"}, "--stop-on-input goes with live clicks only"},
      {{"click", "--count", "2", "--stop-at", "9"}, "--stop-at goes with --dry-run only"},
      {{"click", "file.l"}, "takes no file"},
  };
  // Each case's expected text is searched for in stderr as a fragment, so a case may check only
  // the start of its message.
  for (const Case& c : cases) {
    const ProgramResult r = Cli(c.args);
    EXPECT_EQ(r.exit_code, 2) << c.args[2];
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace lansuo
