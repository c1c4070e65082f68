#!/bin/sh
# Writes the warnings mode of the ordinary build into a stamp file (cmake/VoFuzz.cmake):
# fuzz_mode.sh <compile_commands.json> <probe source> <stamp>.  The mode is "werror" when CMake
# compiles the probe, a source of the ordinary build, with -Werror, else "plain".  CMake leaves
# the flag out under `cmake --compile-no-warning-as-error`, which does not change
# CMAKE_COMPILE_WARNING_AS_ERROR: only the compile commands it writes show the difference.
# cmake/fuzz_cc.sh compiles each fuzz object by the stamp.  The stamp is written only when the
# mode changed, so that the fuzz objects, which depend on it, are compiled again exactly when
# the mode changes.
db="$1"; probe="$2"; stamp="$3"
if [ ! -f "$db" ]; then echo "fuzz: $db is missing (cmake writes it when it configures)" >&2; exit 1; fi
mode=plain
if grep -B1 -F "\"file\": \"$probe\"" "$db" | grep -Eq -e ' -Werror( |"|$)'; then mode=werror; fi
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$mode" ]; then exit 0; fi
mkdir -p "$(dirname "$stamp")" && printf '%s\n' "$mode" > "$stamp.tmp" && mv -f "$stamp.tmp" "$stamp"
