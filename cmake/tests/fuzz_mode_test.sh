#!/bin/sh
# Switching the warnings mode compiles the fuzz objects again (cmake/VoFuzz.cmake): a small
# project of one fuzz object whose source warns is built with --compile-no-warning-as-error
# (it builds), then configured again without it: the object is compiled again, now with
# -Werror, and the build stops at the warning; configured with it again, it builds.
#
#   fuzz_mode_test.sh <source dir> <work dir>
src="$1"; work="$2"
rm -rf "$work" && mkdir -p "$work/p" || exit 1
cat > "$work/p/CMakeLists.txt" <<EOT
cmake_minimum_required(VERSION 3.24)
project(fuzzmode CXX)
set(CMAKE_COMPILE_WARNING_AS_ERROR ON)
include("$src/cmake/VoFuzz.cmake")
if(NOT VO_FUZZ_CXX)
  file(WRITE "\${CMAKE_BINARY_DIR}/skip" "\${VO_FUZZ_MISSING}")
  return()
endif()
vo_fuzz_objects(g SOURCES "\${CMAKE_SOURCE_DIR}/warns.cpp")
add_custom_target(objects ALL DEPENDS "\${VO_FUZZ_DIR}/obj/g/warns.o")
EOT
printf 'int Warns(int a) { int unused = a; return 0; }\n' > "$work/p/warns.cpp"
b="$work/b"
step() {  # step NAME EXPECTED-BUILD-RESULT CONFIGURE-ARGS...
  name=$1; want=$2; shift 2
  cmake -S "$work/p" -B "$b" -G Ninja "$@" > "$work/$name.configure" 2>&1 || { cat "$work/$name.configure"; exit 1; }
  if [ -f "$b/skip" ]; then echo "skipped: $(cat "$b/skip")"; exit 77; fi
  cmake --build "$b" > "$work/$name.build" 2>&1
  got=$?
  if { [ "$want" = ok ] && [ $got -ne 0 ]; } || { [ "$want" = fails ] && [ $got -eq 0 ]; }; then
    echo "FAIL: $name: the build should have $( [ "$want" = ok ] && echo succeeded || echo failed at the warning ):"
    cat "$work/$name.build"
    exit 1
  fi
  echo "$name: build $( [ $got -eq 0 ] && echo succeeded || echo stopped), as it should"
}
step no-werror ok --compile-no-warning-as-error
step werror fails
step no-werror-again ok --compile-no-warning-as-error
exit 0
