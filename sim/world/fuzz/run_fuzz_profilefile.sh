#!/bin/sh
# Builds the profile-file fuzz target with clang's libFuzzer and runs it briefly.
# Usage: run_fuzz_profilefile.sh <sim/world dir> <work dir> <seconds>
# Passes with a message when clang or its fuzzer runtime is not installed.
set -u
SRC="$1"; WORK="$2"; SECS="${3:-10}"
. "$SRC/../.."/cmake/fuzz_clang.sh
INC="-I$SRC -I$SRC/../../interfaces -I$SRC/../../platform/winapi/include"
list="$WORK/objects.txt"
: >"$list"
objs=""
for f in fuzz/fuzz_profilefile profilefile hex; do
  printf '%s|%s|%s\n' "$WORK/obj/$(basename "$f").o" "$SRC/$f.cpp" "$INC" >>"$list"
  objs="$objs $WORK/obj/$(basename "$f").o"
done
if ! fuzz_objects "$list"; then echo "fuzz: compiling fuzz_profilefile failed"; exit 1; fi
bin="$WORK/fuzz_profilefile"
# shellcheck disable=SC2086
if ! "$CXX" $FUZZ_FLAGS -fsanitize=fuzzer $objs -o "$bin"; then
  echo "fuzz: linking fuzz_profilefile failed"; exit 1
fi
corpus="$WORK/corpus_profilefile"
mkdir -p "$corpus"
cp "$SRC/fuzz/seeds_profilefile/"* "$corpus/" 2>/dev/null || true
if ! "$bin" "$corpus" -max_total_time="$SECS" -max_len=16384 -rss_limit_mb=2048 -print_final_stats=0 \
    >"$WORK/fuzz_profilefile.log" 2>&1; then
  echo "fuzz: fuzz_profilefile found a fault:"; tail -40 "$WORK/fuzz_profilefile.log"; exit 1
fi
echo "fuzz: fuzz_profilefile ran ${SECS}s without a fault"
