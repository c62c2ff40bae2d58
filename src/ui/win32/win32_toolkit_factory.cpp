// The program's toolkit on Windows: Win32 common controls.
#include "ui/toolkit_factory.h"
#include "ui/win32/win32_toolkit.h"

namespace lansuo::ui {

// Windows always has its desktop.
bool ToolkitNeedsDesktop() { return false; }

std::unique_ptr<Toolkit> MakeToolkit(int&, char**) { return std::make_unique<Win32Toolkit>(); }

}  // namespace lansuo::ui
