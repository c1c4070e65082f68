#!/bin/sh
# Builds the certificate-store fuzz target with clang's libFuzzer and runs it briefly.
# Usage: run_fuzz.sh <sim/world dir> <work dir> <seconds>
# Passes with a message when clang or its fuzzer runtime is not installed.
set -u
SRC="$1"; WORK="$2"; SECS="${3:-10}"
. "$SRC/../.."/cmake/fuzz_clang.sh
bin="$WORK/fuzz_wapicerts"
if ! "$CXX" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$SRC" -I"$SRC/../../interfaces" -I"$SRC/../../platform/winapi/include" \
    "$SRC/fuzz/fuzz_wapicerts.cpp" "$SRC/fuzz/fuzz_support.cpp" "$SRC/wapicerts.cpp" "$SRC/x509.cpp" "$SRC/lasting.cpp" "$SRC/hex.cpp" \
    -DVOSIM_X509_BUILTIN "$SRC/../x509/x509_openssl.cpp" \
    -lcrypto -o "$bin"; then
  echo "fuzz: building fuzz_wapicerts failed"; exit 1
fi
corpus="$WORK/corpus_wapicerts"
mkdir -p "$corpus"
cp "$SRC/fuzz/seeds/"* "$corpus/" 2>/dev/null || true
if ! "$bin" "$corpus" -max_total_time="$SECS" -rss_limit_mb=2048 -print_final_stats=0 >"$WORK/fuzz_wapicerts.log" 2>&1; then
  echo "fuzz: fuzz_wapicerts found a fault:"; tail -40 "$WORK/fuzz_wapicerts.log"; exit 1
fi
echo "fuzz: fuzz_wapicerts ran ${SECS}s without a fault"
