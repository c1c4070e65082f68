# A private X display and D-Bus session bus for the scripts that start the programs
# (sourced, not run): a display of its own on Xvfb, and a session bus of its own when
# dbus-daemon is installed, as on a desktop (Qt's accessibility support connects to it when the
# first widget is shown).
#
#   vo_display_start TMP RUN    # TMP: a scratch folder; RUN: the runtime folder (the bus's socket)
#   ...
#   vo_display_stop             # in the script's exit trap
#
# vo_display_start exports DISPLAY, QT_QPA_PLATFORM=xcb and, with a bus, DBUS_SESSION_BUS_ADDRESS
# (else it unsets it); it returns 1 with the server's log on standard error when Xvfb does not
# start.
vo_display_xvfb_pid=""
vo_display_bus_pid=""

vo_display_start() {
  local tmp=$1 run=$2
  exec 5>"$tmp/display"
  Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
  vo_display_xvfb_pid=$!
  exec 5>&-
  for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.05; done
  if [ ! -s "$tmp/display" ]; then
    echo "${0##*/}: Xvfb did not start" >&2
    cat "$tmp/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(head -1 "$tmp/display")" QT_QPA_PLATFORM=xcb
  unset DBUS_SESSION_BUS_ADDRESS
  if command -v dbus-daemon >/dev/null; then
    dbus-daemon --session --fork --nopidfile --address="unix:path=$run/bus" --print-pid >"$tmp/bus.pid" 2>"$tmp/bus.log" &&
      vo_display_bus_pid=$(head -1 "$tmp/bus.pid") && export DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus"
  fi
  return 0
}

vo_display_stop() {
  if [ -n "$vo_display_bus_pid" ]; then kill "$vo_display_bus_pid" 2>/dev/null || true; fi
  if [ -n "$vo_display_xvfb_pid" ]; then
    kill "$vo_display_xvfb_pid" 2>/dev/null || true
    wait "$vo_display_xvfb_pid" 2>/dev/null || true
  fi
  vo_display_bus_pid=""
  vo_display_xvfb_pid=""
}
