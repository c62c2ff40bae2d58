#!/usr/bin/env bash
# Runs a Windows test program under Wine:  under_wine.sh WINE PROGRAM ARGS...
# Once in a long while Wine ends a program before its main() runs, with a
# failure status and no output at all; that is no verdict on the tests. The
# test programs write $LANSUO_STARTED_FILE first thing (windows_test_main.cpp):
# a program that failed without writing it never ran, and is started once
# more, saying so. A failure after main() is the test's own, as it is.
set -u
wine=$1
shift
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
started=$folder/started
for attempt in 1 2; do
  LANSUO_STARTED_FILE="Z:${started//\//\\}" "$wine" "$@"
  code=$?
  if [ "$code" = 0 ] || [ -e "$started" ] || [ "$attempt" = 2 ]; then exit "$code"; fi
  echo "under_wine.sh: Wine ended $1 with status $code before it started; starting it again" >&2
done
