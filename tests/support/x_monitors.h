#pragma once

// Include after <gtest/gtest.h>: Xlib's macros break its headers.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace lansuo::testing {

// Splits the server's one screen into two RandR monitors side by side, as a
// desktop with two monitors has them: the left one `left_width` pixels wide,
// the right one the rest and primary, so the left one lies at negative
// screen coordinates. The screen's output goes with the left monitor, so the
// server adds no monitor of its own for it. True once the server lists the
// two.
inline bool SplitIntoTwoMonitors(Display* display, int left_width) {
  Window root = DefaultRootWindow(display);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (!resources || resources->noutput < 1) {
    if (resources) XRRFreeScreenResources(resources);
    return false;
  }
  RROutput output = resources->outputs[0];
  XRRFreeScreenResources(resources);
  const int width = DisplayWidth(display, DefaultScreen(display));
  const int height = DisplayHeight(display, DefaultScreen(display));

  XRRMonitorInfo left{};
  left.name = XInternAtom(display, "LEFT", False);
  left.noutput = 1;
  left.outputs = &output;
  left.width = left_width;
  left.height = height;
  left.mwidth = left_width / 4;
  left.mheight = height / 4;
  XRRSetMonitor(display, root, &left);

  XRRMonitorInfo right{};
  right.name = XInternAtom(display, "RIGHT", False);
  right.primary = True;
  right.x = left_width;
  right.width = width - left_width;
  right.height = height;
  right.mwidth = right.width / 4;
  right.mheight = height / 4;
  XRRSetMonitor(display, root, &right);
  XSync(display, False);

  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
  if (monitors) XRRFreeMonitors(monitors);
  return count == 2;
}

}  // namespace lansuo::testing
