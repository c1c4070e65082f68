#!/bin/sh
# Builds the scan-list fuzz target with clang's libFuzzer and runs it briefly.
# Usage: run_fuzz.sh <source root> <work dir> <seconds>
# Passes with a message when clang or its fuzzer runtime is not installed.
set -u
ROOT="$1"; WORK="$2"; SECS="${3:-10}"
. "$ROOT"/cmake/fuzz_clang.sh
INC="-I$ROOT/client/networks -I$ROOT/client/core -I$ROOT/interfaces -I$ROOT/widgets/common/include \
-I$ROOT/platform/winapi/include -I$ROOT/platform/vcl/include"
list="$WORK/objects.txt"
: >"$list"
objs=""
for f in client/networks/fuzz/fuzz_scanlist client/networks/fuzz/fuzz_support client/networks/SiteSurveyList \
    client/core/ScanReposit platform/vcl/src/decoders_strings; do
  printf '%s|%s|%s\n' "$WORK/obj/$(basename "$f").o" "$ROOT/$f.cpp" "$INC" >>"$list"
  objs="$objs $WORK/obj/$(basename "$f").o"
done
if ! fuzz_objects "$list"; then echo "fuzz: compiling fuzz_scanlist failed"; exit 1; fi
bin="$WORK/fuzz_scanlist"
# shellcheck disable=SC2086
if ! "$CXX" $FUZZ_FLAGS -fsanitize=fuzzer $objs -o "$bin"; then
  echo "fuzz: linking fuzz_scanlist failed"; exit 1
fi
corpus="$WORK/corpus_scanlist"
mkdir -p "$corpus"
cp "$ROOT/client/networks/fuzz/seeds/"* "$corpus/" 2>/dev/null || true
if ! "$bin" "$corpus" -max_total_time="$SECS" -max_len=65536 -rss_limit_mb=2048 -print_final_stats=0 \
    >"$WORK/fuzz_scanlist.log" 2>&1; then
  echo "fuzz: fuzz_scanlist found a fault:"; tail -40 "$WORK/fuzz_scanlist.log"; exit 1
fi
echo "fuzz: fuzz_scanlist ran ${SECS}s without a fault"
