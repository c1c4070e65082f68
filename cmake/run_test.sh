#!/bin/sh
# Runs one test in a fresh home of its own: HOME, the XDG folders and the simulated
# libraries' state directory all point into it, so tests never share state with each
# other or with the user.
home="$1"; shift
# The runtime folder is the user's alone (mode 0700), or Qt takes one in /tmp instead.
rm -rf "$home" && mkdir -p "$home/state" "$home/config" "$home/runtime" && chmod 700 "$home/runtime" || exit 1
export HOME="$home" XDG_STATE_HOME="$home/state" XDG_CONFIG_HOME="$home/config" \
       XDG_RUNTIME_DIR="$home/runtime" VOSIM_STATE_DIR="$home/state/vosim"
exec "$@"
