#!/bin/sh
# setup_programs cannot pass by skipping: with a program scripts/setup installs left off its
# PATH (xwininfo), the end-to-end test that needs it fails the run, naming it, instead of
# skipping.
#
#   setup_programs_test.sh <source dir> <build dir>
src="$1"; build="$2"
out=$(VO_SETUP_WITHOUT=xwininfo sh "$src/scripts/tests/setup_programs.sh" "$src" "$build" '^qtview_xvfb_test$' 2>&1)
rc=$?
if [ $rc -eq 0 ]; then
  printf 'FAIL: the run passed without xwininfo:\n%s\n' "$out"
  exit 1
fi
if ! printf '%s\n' "$out" | grep -q "xwininfo is not installed, and this run needs every program"; then
  printf 'FAIL: the run failed, but not for the missing xwininfo:\n%s\n' "$out"
  exit 1
fi
echo "without xwininfo the run failed, naming it, as it should"
