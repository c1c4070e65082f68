#!/bin/sh
# Builds the fuzz targets of the parsers of outside input with clang's libFuzzer and runs each
# briefly: the profile (ini) reader as UTF-8 and UTF-16, the simulation's scenario and state
# file, the skin's position and integer values, and the media server's request head.
# Usage: run_parsers.sh <source root> <work dir> <seconds per target>
# Passes with a message when clang or its fuzzer runtime is not installed.
#
# Each source is compiled once into WORK/obj (the substitute's library and the simulated world
# serve several targets), side by side and through ccache where it is installed (see
# cmake/fuzz_clang.sh); the targets are then only linked.
set -u
SRC="$1"; WORK="$2"; SECS="${3:-8}"
. "$SRC/cmake/fuzz_clang.sh"
OBJ="$WORK/obj"
INC="-I$SRC/platform/winapi/include -I$SRC/interfaces -I$SRC/sim/include -I$SRC/sim/world -I$SRC/widgets/common/include"

# The objects, by the group the targets name them by.  The built-in world's file is assembled
# into builtinworld.cpp's object: its checksum among the flags lets ccache see it change.
list="$WORK/objects.txt"
: >"$list"
add() {  # add GROUP SOURCE [EXTRA]: one object of a group
  o="$OBJ/$1/$(basename "$2" .cpp).o"
  printf '%s|%s|%s\n' "$o" "$2" "$INC ${3:-}" >>"$list"
  eval "OBJS_$1=\"\${OBJS_$1:-} $o\""
}
for f in "$SRC"/platform/winapi/src/*.cpp; do add WINAPI "$f"; done
for f in "$SRC"/sim/world/*.cpp; do
  case "$f" in
    */builtinworld.cpp)
      world="$SRC/data/sim/BuiltInWorld.ini"
      add WORLD "$f" "-DVOSIM_BUILTIN_WORLD_FILE=\"$world\" -DVOSIM_BUILTIN_WORLD_SUM=$(cksum <"$world" | cut -d' ' -f1)" ;;
    *) add WORLD "$f" ;;
  esac
done
for f in DebugPrint IniFunctions CommonFunctions LangFunctions; do add COMMON "$SRC/widgets/common/src/$f.cpp"; done
add profile_utf8 "$SRC/platform/winapi/fuzz/fuzz_profile.cpp" -DVO_FUZZ_UTF16=0
add profile_utf16 "$SRC/platform/winapi/fuzz/fuzz_profile.cpp" -DVO_FUZZ_UTF16=1
add scenario "$SRC/sim/fuzz/fuzz_scenario.cpp"
add state "$SRC/sim/fuzz/fuzz_state.cpp"
add skin_values "$SRC/widgets/fuzz/fuzz_skin_values.cpp"
add skin_values "$SRC/widgets/src/SkinValues.cpp"
add media_request "$SRC/sim/fuzz/fuzz_media_request.cpp" "-I$SRC/sim/VoMediaServer"
add media_request "$SRC/sim/VoMediaServer/MediaRequest.cpp" "-I$SRC/sim/VoMediaServer"
if ! fuzz_objects "$list"; then echo "fuzz: compiling the fuzz targets' sources failed"; exit 1; fi

# name | object groups | libraries
targets="profile_utf8|profile_utf8 WINAPI|
profile_utf16|profile_utf16 WINAPI|
scenario|scenario WORLD WINAPI|-lcrypto
state|state WORLD WINAPI|-lcrypto
skin_values|skin_values COMMON WINAPI|
media_request|media_request|"
# Linked side by side, then run one after the other.
echo "$targets" | {
  while IFS='|' read -r name groups libs; do
    objs=""
    for g in $groups; do eval "objs=\"\$objs \$OBJS_$g\""; done
    bin="$WORK/fuzz_$name"
    rm -f "$bin"
    # shellcheck disable=SC2086
    { "$CXX" $FUZZ_FLAGS -fsanitize=fuzzer $objs $libs -ldl -lpthread -o "$bin.new" && mv "$bin.new" "$bin"; } &
  done
  wait
}
status=0
echo "$targets" | while IFS='|' read -r name groups libs; do
  bin="$WORK/fuzz_$name"
  if [ ! -x "$bin" ]; then echo "fuzz: linking fuzz_$name failed"; exit 1; fi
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
