# Sourced by the fuzz scripts: sets CXX to a clang++ that can build libFuzzer targets, or
# exits 0 with a message when there is none (the fuzz run is then skipped).
# Needs WORK (a scratch directory) to be set.  Also sets:
#   FUZZ_FLAGS  what every fuzz build compiles with: the sanitizers, and the warnings of the
#               test build, as errors (every file a fuzz build compiles is the project's own)
#   FUZZ_JOBS   how many compiles run side by side: VO_JOBS, else the number of cores
# and defines fuzz_objects (see below).
CXX="$(command -v clang++ || true)"
if [ -z "$CXX" ]; then
  for v in 19 18 17 16 15 14 13; do
    if command -v "clang++-$v" >/dev/null 2>&1; then CXX="$(command -v clang++-$v)"; break; fi
  done
fi
if [ -z "$CXX" ]; then echo "fuzz: clang++ not found, skipped"; exit 0; fi
mkdir -p "$WORK"
probe="$WORK/probe.cpp"
printf '#include <cstdint>\n#include <cstddef>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t){return 0;}\n' > "$probe"
if ! "$CXX" -fsanitize=fuzzer "$probe" -o "$WORK/probe" >/dev/null 2>&1; then
  echo "fuzz: clang's fuzzer runtime is missing, skipped"; exit 0
fi

FUZZ_FLAGS="-std=c++20 -g -O1 -fsanitize=address,undefined -fno-sanitize-recover=all \
-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers -Werror"
FUZZ_JOBS="${VO_JOBS:-}"
case "$FUZZ_JOBS" in ''|*[!0-9]*|0) FUZZ_JOBS="$(nproc)" ;; esac
FUZZ_CCACHE="$(command -v ccache || true)"
export CXX FUZZ_FLAGS FUZZ_CCACHE

# fuzz_objects LIST: compiles the sources that LIST (a file) names, one a line as
# "object|source|extra flags", for linking into fuzz targets (-fsanitize=fuzzer-no-link), at
# most FUZZ_JOBS at a time and through ccache where it is installed, so that a second run
# compiles only what changed.  Prints each failing compile's errors; returns non-zero when any
# failed.
fuzz_objects() {
  # shellcheck disable=SC2016
  xargs -d '\n' -n 1 -P "$FUZZ_JOBS" sh -c '
    obj="${1%%|*}"; rest="${1#*|}"; src="${rest%%|*}"; extra="${rest#*|}"
    mkdir -p "$(dirname "$obj")"
    # shellcheck disable=SC2086
    $FUZZ_CCACHE "$CXX" $FUZZ_FLAGS -fsanitize=fuzzer-no-link $extra -c "$src" -o "$obj"' sh <"$1"
}
