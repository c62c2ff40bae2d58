#!/usr/bin/env bash
# The rules scripts/test's summary rests on: which arguments are a test
# filter, whether a filter picks the package check, how many tests a JUnit
# report says passed, failed and did not run.
set -uo pipefail
source "$1/scripts/lib/test-report.sh"
failures=0
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "FAILED: $1: expected '$2', got '$3'" >&2
    failures=$((failures + 1))
  fi
}
yes_no() { if "$@"; then echo yes; else echo no; fi; }

check "no arguments"          no  "$(yes_no has_test_filter)"
check "-j2 --timeout 300"     no  "$(yes_no has_test_filter -j2 --timeout 300)"
check "-R NAME"               yes "$(yes_no has_test_filter -j2 -R NAME)"
check "-RNAME"                yes "$(yes_no has_test_filter -RNAME)"
check "-LE x11"               yes "$(yes_no has_test_filter -LE x11)"
check "-E NAME"               yes "$(yes_no has_test_filter -E NAME)"

check "no filter picks it"         yes "$(yes_no test_selected Package.Deb)"
check "-R Package"                 yes "$(yes_no test_selected Package.Deb -R Package)"
check "-R 'Deb$'"                  yes "$(yes_no test_selected Package.Deb -R 'Deb$')"
check "-R Tray"                    no  "$(yes_no test_selected Package.Deb -R Tray)"
check "-E Package"                 no  "$(yes_no test_selected Package.Deb -E Package)"
check "-L x11 (it has no labels)"  no  "$(yes_no test_selected Package.Deb -L x11)"
check "-LE x11 --timeout 300"      yes "$(yes_no test_selected Package.Deb -LE x11 --timeout 300)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/a.xml" <<'XML'
<testsuite>
  <testcase name="A" status="run"/>
  <testcase name="B" status="fail"><failure message="x"/></testcase>
  <testcase name="C" status="run"/>
  <testcase name="D" status="notrun"/>
  <testcase name="E" status="disabled"/>
</testsuite>
XML
printf '<testsuite>\n  <testcase name="F" status="run"/>\n</testsuite>\n' >"$work/b.xml"
check "one report"            "2 1 2" "$(junit_counts "$work/a.xml")"
check "two reports"           "3 1 2" "$(junit_counts "$work/a.xml" "$work/b.xml")"
check "a report not written"  "0 0 0" "$(junit_counts "$work/missing.xml")"

[ $failures = 0 ] && echo "test-report: all cases pass"
exit $((failures > 0))
