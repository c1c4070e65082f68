#!/bin/sh
# Builds the fuzz targets of the parsers of outside input with clang's libFuzzer and runs each
# briefly: the profile (ini) reader as UTF-8 and UTF-16, the simulation's scenario and state
# file, the skin's position and integer values, and the media server's request head.
# Usage: run_parsers.sh <source root> <work dir> <seconds per target>
# Passes with a message when clang or its fuzzer runtime is not installed.
set -u
SRC="$1"; WORK="$2"; SECS="${3:-8}"
. "$SRC/cmake/fuzz_clang.sh"
mkdir -p "$WORK/winapi"
FLAGS="-std=c++20 -g -O1 -fsanitize=address,undefined -fno-sanitize-recover=all"
INC="-I$SRC/platform/winapi/include -I$SRC/interfaces -I$SRC/sim/include -I$SRC/sim/world -I$SRC/widgets/common/include"

# The substitute's library once, for the targets that read files through it: at most VO_JOBS
# (default: the number of cores) compiles at a time.
JOBS="${VO_JOBS:-}"
case "$JOBS" in ''|*[!0-9]*|0) JOBS="$(nproc)" ;; esac
export CXX FLAGS INC WORK
# shellcheck disable=SC2016
if ! printf '%s\n' "$SRC"/platform/winapi/src/*.cpp | xargs -P "$JOBS" -I{} sh -c \
    '"$CXX" $FLAGS -fsanitize=fuzzer-no-link $INC -c "$1" -o "$WORK/winapi/$(basename "$1" .cpp).o"' sh {}; then
  echo "fuzz: building the substitute's library failed"; exit 1
fi
WINAPI="$WORK/winapi/*.o"
# The common functions that read ini values (no windows).
COMMON=""
for f in DebugPrint IniFunctions CommonFunctions LangFunctions; do COMMON="$COMMON $SRC/widgets/common/src/$f.cpp"; done

# name | sources (besides the target) | extra flags
targets="profile_utf8|platform/winapi/fuzz/fuzz_profile.cpp WINAPI|-DVO_FUZZ_UTF16=0
profile_utf16|platform/winapi/fuzz/fuzz_profile.cpp WINAPI|-DVO_FUZZ_UTF16=1
scenario|sim/fuzz/fuzz_scenario.cpp WORLD WINAPI|
state|sim/fuzz/fuzz_state.cpp WORLD WINAPI|
skin_values|widgets/fuzz/fuzz_skin_values.cpp widgets/src/SkinValues.cpp COMMON WINAPI|
media_request|sim/fuzz/fuzz_media_request.cpp sim/VoMediaServer/MediaRequest.cpp|-I$SRC/sim/VoMediaServer"
status=0
echo "$targets" | while IFS='|' read -r name sources extra; do
  files=""
  for s in $sources; do
    case "$s" in
      WINAPI) files="$files $WINAPI" ;;
      COMMON) files="$files $COMMON" ;;
      # The whole world (its families call each other) with what it links: OpenSSL's libcrypto;
      # and the built-in world's file, which builtinworld.cpp assembles in.
      WORLD) files="$files $SRC/sim/world/*.cpp -lcrypto -DVOSIM_BUILTIN_WORLD_FILE=\"$SRC/data/sim/BuiltInWorld.ini\"" ;;
      *) files="$files $SRC/$s" ;;
    esac
  done
  bin="$WORK/fuzz_$name"
  # shellcheck disable=SC2086
  if ! "$CXX" $FLAGS -fsanitize=fuzzer $INC $extra $files -ldl -lpthread -o "$bin"; then
    echo "fuzz: building fuzz_$name failed"; exit 1
  fi
  corpus="$WORK/corpus_$name"
  mkdir -p "$corpus"
  seeds="$SRC/tools/fuzz/seeds/$name"
  [ -d "$seeds" ] && cp "$seeds"/* "$corpus/" 2>/dev/null
  if ! (cd "$WORK" && "$bin" "$corpus" -max_total_time="$SECS" -rss_limit_mb=2048 -print_final_stats=0 \
        >"$WORK/fuzz_$name.log" 2>&1); then
    echo "fuzz: fuzz_$name found a fault:"; tail -40 "$WORK/fuzz_$name.log"; exit 1
  fi
  echo "fuzz: fuzz_$name ran ${SECS}s without a fault"
done || status=1
exit $status
