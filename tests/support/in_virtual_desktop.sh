#!/usr/bin/env bash
# Runs a Windows program under Wine inside a virtual desktop, the only place
# where Wine delivers global hooks and hotkeys for input from anywhere:
#   in_virtual_desktop.sh WINE PROGRAM ARGS...
# Wine's explorer does not pass the program's exit status on, so the program
# writes it to the file named by LANSUO_EXIT_FILE (a Windows path), and this
# script exits with it.
set -u
wine=$1
shift
status_file=$(mktemp)
trap 'rm -f "$status_file"' EXIT
: >"$status_file"
windows_path="Z:${status_file//\//\\}"
LANSUO_EXIT_FILE=$windows_path "$wine" explorer /desktop=lansuo-test,1024x768 "$@"
code=$(head -c 16 "$status_file" | tr -cd 0-9)
if [ -z "$code" ]; then
  echo "in_virtual_desktop.sh: $1 wrote no exit status (did it start?)" >&2
  exit 1
fi
exit "$code"
