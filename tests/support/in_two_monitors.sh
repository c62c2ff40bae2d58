#!/usr/bin/env bash
# Runs a Windows program under Wine on a desktop of two 1024 x 768 monitors
# side by side, the primary on the right:
#   in_two_monitors.sh WINE PROGRAM ARGS...
# Wine takes the monitors from the RandR outputs (Xvfb has one, whatever its
# RandR monitors) or, without RandR, from Xinerama. So the desktop is a
# nested X server, Xephyr on $DISPLAY, with two Xinerama screens and no
# RandR; Wine's PrimaryMonitor setting makes the right one primary. The
# program runs in a Wine session of its own, on a copy of the prefix made
# once: a session that has a virtual desktop (the other desktop
# tests) shows the screen differently to programs outside it.
set -u
wine=$1
shift
command -v Xephyr >/dev/null ||
  { echo "in_two_monitors.sh: Xephyr is missing (scripts/deps --windows installs it)" >&2; exit 1; }
[ -n "${WINEPREFIX:-}" ] || { echo "in_two_monitors.sh: WINEPREFIX is not set" >&2; exit 1; }
prefix=$WINEPREFIX-two-monitors
wineserver=$(dirname "$wine")/wineserver

display_file=$(mktemp)
xephyr_pid=
cleanup() {
  WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
  if [ -n "$xephyr_pid" ]; then kill "$xephyr_pid" 2>/dev/null || true; fi
  rm -f "$display_file"
}
trap cleanup EXIT

if [ ! -f "$prefix/system.reg" ]; then
  rm -rf "$prefix" "$prefix.part"
  cp -a "$WINEPREFIX" "$prefix.part" && mv "$prefix.part" "$prefix" ||
    { echo "in_two_monitors.sh: cannot copy $WINEPREFIX to $prefix" >&2; exit 1; }
fi

Xephyr -displayfd 3 +xinerama -extension RANDR -screen 1024x768 -origin 1024,0 \
  -screen 1024x768 -no-host-grab -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
xephyr_pid=$!
for _ in $(seq 200); do
  [ -s "$display_file" ] && break
  kill -0 "$xephyr_pid" 2>/dev/null || break
  sleep 0.1
done
display=$(head -n1 "$display_file")
[ -n "$display" ] || { echo "in_two_monitors.sh: Xephyr did not start on $DISPLAY" >&2; exit 1; }

export DISPLAY=:$display WINEPREFIX=$prefix
# The session's first process (its explorer) learns the monitors for all, so
# the setting goes in for the whole prefix, and the session that set it ends
# before the program's starts.
"$wine" reg add "HKCU\\Software\\Wine\\X11 Driver" /v PrimaryMonitor /d 1 /f >/dev/null 2>&1 ||
  { echo "in_two_monitors.sh: cannot make the right monitor primary in $prefix" >&2; exit 1; }
"$wineserver" -k 2>/dev/null
"$wineserver" -w 2>/dev/null
"$wine" "$@"
status=$?
exit $status
