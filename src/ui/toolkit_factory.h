#pragma once

#include <memory>

#include "ui/toolkit.h"

namespace lansuo::ui {

// The window toolkit of the system the program was built for (qt/ on X11).
// CMake picks the implementation; the program names only this.

// Whether the toolkit draws on the desktop, so that a front end checks the
// desktop first (a toolkit without one may abort rather than say so). False
// when it was told to draw elsewhere (Qt's offscreen platform, say).
bool ToolkitNeedsDesktop();

// Starts the toolkit for the program; it takes and may consume its own
// options from the command line. One per process.
std::unique_ptr<Toolkit> MakeToolkit(int& argc, char** argv);

}  // namespace lansuo::ui
