#!/bin/sh
# Builds each picture-decoder fuzz target with clang's libFuzzer and runs it briefly.
# Usage: run_fuzz.sh <vcl source dir> <work dir> <seconds per target>
# Passes with a message when clang or its fuzzer runtime is not installed.
set -u
SRC="$1"; WORK="$2"; SECS="${3:-20}"
. "$SRC/../.."/cmake/fuzz_clang.sh
WINAPI_INC="$SRC/../winapi/include"
status=0
for t in bmp ico jpeg; do
  bin="$WORK/fuzz_$t"
  if ! "$CXX" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
      -I"$SRC/include" -I"$WINAPI_INC" \
      "$SRC/fuzz/fuzz_$t.cpp" "$SRC/src/decoders.cpp" "$SRC/src/decoders_strings.cpp" -ljpeg -lpng -o "$bin"; then
    echo "fuzz: building fuzz_$t failed"; status=1; continue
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
