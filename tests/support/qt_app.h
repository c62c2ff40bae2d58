#pragma once

// The Qt toolkit of a test program of real widgets, on Qt's offscreen
// platform (no display needed). Qt's run time is made once per process, so
// the toolkit, which starts it, is made on first use and kept until the
// program ends; windows left open by one test stay, hidden or not, with it.
#include <cstdlib>

#include "ui/qt/qt_toolkit.h"

namespace lansuo::testing {

inline ui::QtToolkit& OffscreenQtToolkit() {
  static ui::QtToolkit* toolkit = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "lansuo_qt_test";
    static char* argv[] = {name, nullptr};
    return new ui::QtToolkit(argc, argv);
  }();
  return *toolkit;
}

}  // namespace lansuo::testing
