// The program's toolkit on an X11 desktop: Qt 6 Widgets.
#include <cstdlib>
#include <cstring>

#include "ui/qt/qt_toolkit.h"
#include "ui/toolkit_factory.h"

namespace lansuo::ui {

bool ToolkitNeedsDesktop() {
  // Qt draws on the X display unless QT_QPA_PLATFORM names another platform.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return !platform || !*platform || std::strncmp(platform, "xcb", 3) == 0;
}

std::unique_ptr<Toolkit> MakeToolkit(int& argc, char** argv) {
  return std::make_unique<QtToolkit>(argc, argv);
}

}  // namespace lansuo::ui
