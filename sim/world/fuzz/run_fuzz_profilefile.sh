#!/bin/sh
# Builds the profile-file fuzz target with clang's libFuzzer and runs it briefly.
# Usage: run_fuzz_profilefile.sh <sim/world dir> <work dir> <seconds>
# Passes with a message when clang or its fuzzer runtime is not installed.
set -u
SRC="$1"; WORK="$2"; SECS="${3:-10}"
. "$SRC/../.."/cmake/fuzz_clang.sh
bin="$WORK/fuzz_profilefile"
if ! "$CXX" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$SRC" -I"$SRC/../../interfaces" -I"$SRC/../../platform/winapi/include" \
    "$SRC/fuzz/fuzz_profilefile.cpp" "$SRC/profilefile.cpp" "$SRC/hex.cpp" -o "$bin"; then
  echo "fuzz: building fuzz_profilefile failed"; exit 1
fi
corpus="$WORK/corpus_profilefile"
mkdir -p "$corpus"
cp "$SRC/fuzz/seeds_profilefile/"* "$corpus/" 2>/dev/null || true
if ! "$bin" "$corpus" -max_total_time="$SECS" -max_len=16384 -rss_limit_mb=2048 -print_final_stats=0 \
    >"$WORK/fuzz_profilefile.log" 2>&1; then
  echo "fuzz: fuzz_profilefile found a fault:"; tail -40 "$WORK/fuzz_profilefile.log"; exit 1
fi
echo "fuzz: fuzz_profilefile ran ${SECS}s without a fault"
