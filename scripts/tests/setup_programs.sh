#!/bin/sh
# The programs scripts/setup installs are all the tests start: the tests that start programs
# (through a shell, popen or spawn) run with a PATH that holds only those programs and the base
# system's own (the programs of its essential packages: the shell, coreutils, grep, sed...).
# A test that starts a program setup does not list fails here, and so does one that would skip
# for want of a program (VO_PROGRAMS_REQUIRED: VO_SKIP_UNLESS_INSTALLED, widgets/testing/VoRun.h):
# the run cannot pass by skipping.  VO_SETUP_WITHOUT names programs to leave off the PATH (the
# test of this rule).
#
#   setup_programs.sh <source dir> <build dir> <test regex>
src="$1"; build="$2"; tests="$3"
bin="$build/setup-path${VO_SETUP_WITHOUT:+-without}"
rm -rf "$bin" && mkdir -p "$bin" || exit 1
link() {  # link NAME: the program of that name on the full PATH
  p=$(command -v "$1" 2>/dev/null) && [ -x "$p" ] && ln -sf "$p" "$bin/$1"
}
# The base system.
for pkg in $(dpkg-query -W -f='${Package} ${Essential}\n' | awk '$2 == "yes" { print $1 }'); do
  for f in $(dpkg -L "$pkg" 2>/dev/null | grep -E '^(/usr)?/s?bin/[^/]+$'); do
    [ -x "$f" ] && [ ! -d "$f" ] && ln -sf "$f" "$bin/${f##*/}"
  done
done
# What setup installs.
programs=$(bash "$src/scripts/setup" --programs) || { echo "setup_programs: setup --programs failed" >&2; exit 1; }
for p in $programs; do
  link "$p" || echo "setup_programs: $p (listed by setup) is not installed here" >&2
done
# ctest itself comes with cmake.
link ctest
for p in ${VO_SETUP_WITHOUT:-}; do rm -f "$bin/$p"; done
echo "setup_programs: running $tests with PATH=$bin" >&2
# Two at a time: CTest counts this test as two processors (an end-to-end test among those it
# runs again counts as two and runs alone); the media server's test mostly waits.
VO_PROGRAMS_REQUIRED=1 PATH="$bin" exec "$bin/ctest" --test-dir "$build" --output-on-failure --timeout 120 -j 2 -R "$tests"
