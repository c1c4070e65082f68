#!/bin/sh
# Builds each picture-decoder fuzz target with clang's libFuzzer and runs it briefly.
# Usage: run_fuzz.sh <vcl source dir> <work dir> <seconds per target>
# Passes with a message when clang or its fuzzer runtime is not installed.
set -u
SRC="$1"; WORK="$2"; SECS="${3:-20}"
. "$SRC/../.."/cmake/fuzz_clang.sh
INC="-I$SRC/include -I$SRC/../winapi/include"
# The decoders once for the three targets (cmake/fuzz_clang.sh).
list="$WORK/objects.txt"
: >"$list"
for f in decoders decoders_strings; do printf '%s|%s|%s\n' "$WORK/obj/$f.o" "$SRC/src/$f.cpp" "$INC" >>"$list"; done
for t in bmp ico jpeg; do printf '%s|%s|%s\n' "$WORK/obj/fuzz_$t.o" "$SRC/fuzz/fuzz_$t.cpp" "$INC" >>"$list"; done
if ! fuzz_objects "$list"; then echo "fuzz: compiling the decoders' fuzz targets failed"; exit 1; fi
status=0
for t in bmp ico jpeg; do
  bin="$WORK/fuzz_$t"
  # shellcheck disable=SC2086
  if ! "$CXX" $FUZZ_FLAGS -fsanitize=fuzzer "$WORK/obj/fuzz_$t.o" "$WORK/obj/decoders.o" "$WORK/obj/decoders_strings.o" \
      -ljpeg -lpng -o "$bin"; then
    echo "fuzz: linking fuzz_$t failed"; status=1; continue
  fi
  corpus="$WORK/corpus_$t"
  mkdir -p "$corpus"
  cp "$SRC/fuzz/seeds/"*."$t" "$corpus/" 2>/dev/null || true
  if ! "$bin" "$corpus" -max_total_time="$SECS" -rss_limit_mb=2048 -print_final_stats=0 >"$WORK/fuzz_$t.log" 2>&1; then
    echo "fuzz: fuzz_$t found a fault:"; tail -40 "$WORK/fuzz_$t.log"; status=1
  else
    echo "fuzz: fuzz_$t ran ${SECS}s without a fault"
  fi
done
exit $status
