#!/bin/sh
# Builds the certificate-store fuzz target with clang's libFuzzer and runs it briefly.
# Usage: run_fuzz.sh <sim/world dir> <work dir> <seconds>
# Passes with a message when clang or its fuzzer runtime is not installed.
set -u
SRC="$1"; WORK="$2"; SECS="${3:-10}"
. "$SRC/../.."/cmake/fuzz_clang.sh
INC="-I$SRC -I$SRC/../../interfaces -I$SRC/../../platform/winapi/include -DVOSIM_X509_BUILTIN"
list="$WORK/objects.txt"
: >"$list"
objs=""
for f in fuzz/fuzz_wapicerts fuzz/fuzz_support wapicerts x509 lasting hex ../x509/x509_openssl; do
  printf '%s|%s|%s\n' "$WORK/obj/$(basename "$f").o" "$SRC/$f.cpp" "$INC" >>"$list"
  objs="$objs $WORK/obj/$(basename "$f").o"
done
if ! fuzz_objects "$list"; then echo "fuzz: compiling fuzz_wapicerts failed"; exit 1; fi
bin="$WORK/fuzz_wapicerts"
# shellcheck disable=SC2086
if ! "$CXX" $FUZZ_FLAGS -fsanitize=fuzzer $objs -lcrypto -o "$bin"; then
  echo "fuzz: linking fuzz_wapicerts failed"; exit 1
fi
corpus="$WORK/corpus_wapicerts"
mkdir -p "$corpus"
cp "$SRC/fuzz/seeds/"* "$corpus/" 2>/dev/null || true
if ! "$bin" "$corpus" -max_total_time="$SECS" -rss_limit_mb=2048 -print_final_stats=0 >"$WORK/fuzz_wapicerts.log" 2>&1; then
  echo "fuzz: fuzz_wapicerts found a fault:"; tail -40 "$WORK/fuzz_wapicerts.log"; exit 1
fi
echo "fuzz: fuzz_wapicerts ran ${SECS}s without a fault"
