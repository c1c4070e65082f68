#!/bin/sh
# Compiles one fuzz object (cmake/VoFuzz.cmake): fuzz_cc.sh <compile_commands.json> <probe source> <command...>
# runs the command with -Werror added exactly when the ordinary build treats warnings as
# errors: when CMake compiles the probe, a source of the ordinary build, with it.  CMake
# leaves the flag out under `cmake --compile-no-warning-as-error`, which does not change
# CMAKE_COMPILE_WARNING_AS_ERROR: only the compile commands it writes show the difference.
db="$1"; probe="$2"
shift 2
if [ ! -f "$db" ]; then echo "fuzz: $db is missing (cmake writes it when it configures)" >&2; exit 1; fi
if grep -B1 -F "\"file\": \"$probe\"" "$db" | grep -Eq -e ' -Werror( |"|$)'; then
  exec "$@" -Werror
fi
exec "$@"
