#!/bin/sh
# Compiles one fuzz object (cmake/VoFuzz.cmake): fuzz_cc.sh <warnings-mode stamp> <command...>
# runs the command with -Werror added exactly when the ordinary build treats warnings as
# errors, as the stamp says ("werror"; cmake/fuzz_mode.sh decides it and writes it before any
# fuzz object is compiled, since every fuzz object depends on it).
stamp="$1"
shift
if [ ! -f "$stamp" ]; then echo "fuzz: $stamp is missing (cmake/fuzz_mode.sh writes it)" >&2; exit 1; fi
if [ "$(cat "$stamp")" = werror ]; then
  exec "$@" -Werror
fi
exec "$@"
