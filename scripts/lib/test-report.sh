# Sourced by scripts/test and scripts/test-windows: what the stages of a test
# run found, and which tests a ctest filter picks.

# The ctest options that choose tests (a test filter), after which
# scripts/test runs only the matching tests of each stage.
is_test_filter() {
  case "$1" in
    -R|--tests-regex|-E|--exclude-regex|-L|--label-regex|-LE|--label-exclude|-I|--tests-information|\
    -U|--union|--tests-from-file|--exclude-from-file|-R?*|-E?*|-L?*|-I?*) return 0 ;;
  esac
  return 1
}
has_test_filter() {
  local a
  for a in "$@"; do is_test_filter "$a" && return 0; done
  return 1
}

# Whether a test outside CTest named $1 is chosen by the ctest arguments
# after it: -R and -E are matched as ctest matches them (a regular expression
# found anywhere in the name); it has no labels, so -L leaves it out.
test_selected() {
  local name=$1 chosen=1
  shift
  while [ $# -gt 0 ]; do
    case "$1" in
      -R|--tests-regex) [[ $name =~ ${2:-} ]] || chosen=0; shift ;;
      -E|--exclude-regex) [[ $name =~ ${2:-} ]] && chosen=0; shift ;;
      -L|--label-regex|-I|--tests-information|--tests-from-file) chosen=0; shift ;;
      -LE|--label-exclude|--exclude-from-file|-j|--parallel|--timeout|--repeat|-C|--build-config) shift ;;
    esac
    shift
  done
  [ $chosen = 1 ]
}

# How many tests ctest would run in folder $1 with the arguments after it.
ctest_count() {
  local dir=$1
  shift
  (cd "$dir" && ctest -N "$@" 2>/dev/null) | sed -n 's/^Total Tests: *//p' | tail -n 1 | grep -E '^[0-9]+$' || echo 0
}

# "PASSED FAILED NOT_RUN" of the JUnit files ctest --output-junit wrote: a
# test that was skipped, disabled or whose program was missing did not run.
junit_counts() {
  local passed=0 failed=0 notrun=0 f
  for f in "$@"; do
    [ -f "$f" ] || continue
    passed=$((passed + $(grep -c '<testcase[^>]*status="run"' "$f" || true)))
    failed=$((failed + $(grep -c '<testcase[^>]*status="fail"' "$f" || true)))
    notrun=$((notrun + $(grep -Ec '<testcase[^>]*status="(notrun|disabled)"' "$f" || true)))
  done
  echo "$passed $failed $notrun"
}
