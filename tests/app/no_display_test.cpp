// The window program and scripts/run started where no X display answers:
// one line that says which display, exit 1, and no abort with a core dump.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace lansuo {
namespace {

using testing::RunProgram;

// A display number with no server behind it.
std::string DeadDisplay() {
  for (int n = 731; n < 1000; ++n) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    if (access(socket.c_str(), F_OK) != 0 && access(lock.c_str(), F_OK) != 0) {
      return ":" + std::to_string(n);
    }
  }
  return {};
}

void SetDisplay(const std::string& display) {
  if (display.empty()) {
    ::unsetenv("DISPLAY");
  } else {
    ::setenv("DISPLAY", display.c_str(), 1);
  }
}

TEST(NoDisplay, TheProgramSaysWhichDisplayAndExits) {
  ::unsetenv("QT_QPA_PLATFORM");
  const std::string dead = DeadDisplay();
  ASSERT_FALSE(dead.empty());
  const struct {
    std::string display;
    std::string says;
  } cases[] = {
      {"", "lansuo: cannot open the X display (DISPLAY is not set)\n"},
      {dead, "lansuo: cannot open the X display " + dead + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display.empty() ? "DISPLAY unset" : c.display);
    SetDisplay(c.display);
    auto r = RunProgram(LANSUO_APP, {"--accept-disclaimer"});
    EXPECT_EQ(r.exit_code, 1) << "-1: ended by a signal (an abort)";
    EXPECT_EQ(r.err, c.says);
    EXPECT_EQ(r.out, "");
  }
}

// Said before anything is installed or built: it returns at once.
TEST(NoDisplay, ScriptsRunSaysSoBeforeBuilding) {
  struct Case {
    std::string display;
    std::string says;
  };
  std::vector<Case> cases = {{"", "There is no X display (DISPLAY is not set)"}};
  // Whether a server answers is asked with xdpyinfo or xset where installed;
  // without them the script would go on to build, which this test must not.
  if (RunProgram("sh", {"-c", "command -v xdpyinfo || command -v xset"}).exit_code == 0) {
    const std::string dead = DeadDisplay();
    ASSERT_FALSE(dead.empty());
    cases.push_back({dead, "The X display " + dead + " does not answer"});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display.empty() ? "DISPLAY unset" : c.display);
    SetDisplay(c.display);
    auto r = RunProgram(LANSUO_SOURCE_DIR "/scripts/run", {});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err.rfind(c.says + ", so the window cannot open.\n", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("Xvfb"), std::string::npos) << "how to start one";
    EXPECT_EQ(r.out, "") << "it must not have installed or built anything";
  }
}

}  // namespace
}  // namespace lansuo
