#!/bin/sh
# Runs one fuzz target briefly (a CTest test of label fuzz; cmake/VoFuzz.cmake builds it).
# Usage: fuzz_run.sh <target> <work dir> <seconds> <seeds dir or ""> <seed name pattern> <skip reason or "">
#                    [libFuzzer args...]
# Exits 77 (the test is skipped) with the reason when the target could not be built here.
set -u
BIN="$1"; WORK="$2"; SECS="$3"; SEEDS="$4"; PATTERN="$5"; SKIP="$6"
shift 6
name="$(basename "$BIN")"
if [ -n "$SKIP" ]; then echo "fuzz: $SKIP: $name skipped"; exit 77; fi
if [ ! -x "$BIN" ]; then echo "fuzz: $BIN is not built (cmake --build builds it)"; exit 1; fi
corpus="$WORK/corpus"
mkdir -p "$corpus" || exit 1
if [ -n "$SEEDS" ] && [ -d "$SEEDS" ]; then
  for f in "$SEEDS"/$PATTERN; do [ -f "$f" ] && cp "$f" "$corpus/"; done
fi
# The target runs in its work folder: what it writes (a crash's input) stays there.
cd "$WORK" || exit 1
if ! "$BIN" "$corpus" -max_total_time="$SECS" -rss_limit_mb=2048 -print_final_stats=0 "$@" >"$WORK/log" 2>&1; then
  echo "fuzz: $name found a fault:"; tail -40 "$WORK/log"; exit 1
fi
echo "fuzz: $name ran ${SECS}s without a fault"
