# The start-up order lists in one place, for scripts/startup-order (which writes them),
# scripts/check-startup-order (which checks them) and scripts/test (which builds what the check
# starts); sourced, not run.
#
# vo_startup_programs: the programs whose starts feed the lists, in the order they are run.
# vo_startup_files[PROGRAM]: the files whose lists (tools/startup-order/<file>.txt) the
# program's start feeds, the program first.
vo_startup_programs=(Stelvon.exe Brimmar.exe)
declare -A vo_startup_files=(
  [Stelvon.exe]="Stelvon.exe libwinapi.so VoWLAPI.dll VoCertMgr.dll"
  [Brimmar.exe]="Brimmar.exe libwinapi.so VoAPAPI.dll"
)

# The check counts pages of code (scripts/check-startup-order): it starts the optimised programs
# of a tree of its own, built without debug information (CMake's preset "startup-check",
# build/startup-check), whose code is the same, byte for byte, as the release build's (the
# compiler's code does not depend on -g); a quarter less to compile.  scripts/startup-order,
# which writes the lists from what callgrind names, and the benchmarks take build/release.
vo_check_preset=startup-check

# vo_release_build ROOT JOBS [PRESET]: the optimised programs (ROOT/build/PRESET, PRESET release
# unless given) brought up to date with JOBS compiles at a time: configured only when the tree
# is not (its build files configure it again when a CMake file changes), then built; nothing is
# compiled or linked when nothing changed.  One build of the tree at a time: a second waits for
# the first (a lock beside the tree), then finds nothing left to do.  Fails as the build does.
vo_release_build() {
  local root=$1 jobs=$2 preset=${3:-release}
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  mkdir -p "$root/build"
  (
    flock 9
    if [ ! -f "$root/build/$preset/build.ninja" ]; then
      cd "$root" && cmake --preset "$preset" || exit 1
    fi
    cd "$root" && cmake --build --preset "$preset" -j "$jobs"
  ) 9>"$root/build/$preset.lock"
}
