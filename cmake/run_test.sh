#!/bin/sh
# Runs one test in a fresh home of its own: HOME, the XDG folders and the simulated
# libraries' state directory all point into it, so tests never share state with each
# other or with the user.
#
#   run_test.sh [--shard I/N] HOME PROGRAM [ARGUMENTS...]
#
# With --shard the GoogleTest program runs only its share I (0 to N-1) of its tests: every
# N-th test in the order it lists them (as GoogleTest's own sharding counts them, disabled
# tests left out), named to it with --gtest_filter.  The share is given on the command line
# and not in the environment, so that the processes the tests start (a test run again under
# a virtual X server, a helper test run as a child) run what they name, whole.
shard=
if [ "$1" = --shard ]; then
  shard=$2
  shift 2
fi
home="$1"; shift
# The runtime folder is the user's alone (mode 0700), or Qt takes one in /tmp instead.
rm -rf "$home" && mkdir -p "$home/state" "$home/config" "$home/runtime" && chmod 700 "$home/runtime" || exit 1
export HOME="$home" XDG_STATE_HOME="$home/state" XDG_CONFIG_HOME="$home/config" \
       XDG_RUNTIME_DIR="$home/runtime" VOSIM_STATE_DIR="$home/state/vosim"
# Qt as it is on any machine, whatever the desktop the tests are started from: the desktop's
# name picks the platform theme (its fonts, palette and the style under the programs' own,
# from a theme plugin where one is installed), and the user's settings pick a theme, a style,
# an input method (a plugin, where installed, that takes the keys the tests type), the
# accessibility bridge and scales.  Tests that try a scale or a session set their own.
unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_IM_MODULE \
      XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION GNOME_DESKTOP_SESSION_ID \
      QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING \
      QT_SCALE_FACTOR_ROUNDING_POLICY QT_FONT_DPI QT_USE_PHYSICAL_DPI QT_LINUX_ACCESSIBILITY_ALWAYS_ON
[ -z "$shard" ] && exec "$@"

index=${shard%/*}
total=${shard#*/}
case "$index:$total" in
  :*|*:|*[!0-9:]*) echo "run_test.sh: --shard wants I/N, not $shard" >&2; exit 2 ;;
esac
[ "$index" -lt "$total" ] || { echo "run_test.sh: --shard $shard: I must be below N" >&2; exit 2; }
list=$("$@" --gtest_list_tests) || { echo "run_test.sh: $1 did not list its tests" >&2; exit 1; }
# The listing: "Suite." lines (a typed suite's followed by a comment), each test under its
# suite indented ("  Name", a parameterised one followed by a comment); other lines (what a
# main prints first) are no suite.
filter=$(printf '%s\n' "$list" | awk -v i="$index" -v n="$total" '
  /^[^ ]/ { suite = ($1 ~ /\.$/) ? $1 : ""; next }
  /^  [^ ]/ && suite != "" {
    if (suite ~ /^DISABLED_/ || $1 ~ /^DISABLED_/) next
    if (k++ % n == i) { printf "%s%s%s", (c++ ? ":" : ""), suite, $1 }
  }
  END { if (k == 0) exit 3 }') || { echo "run_test.sh: no tests listed by $1" >&2; exit 1; }
if [ -z "$filter" ]; then
  echo "run_test.sh: share $shard of $1 holds no test (fewer tests than shares)"
  exit 0
fi
exec "$@" "--gtest_filter=$filter"
