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

# vo_release_build ROOT JOBS: the optimised programs (ROOT/build/release) brought up to date with
# JOBS compiles at a time: configured only when the tree is not (its build files configure it
# again when a CMake file changes), then built; nothing is compiled or linked when nothing
# changed.  One build of the tree at a time: a second waits for the first (a lock beside the
# tree), then finds nothing left to do.  Fails as the build does.
vo_release_build() {
  local root=$1 jobs=$2
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  mkdir -p "$root/build"
  (
    flock 9
    if [ ! -f "$root/build/release/build.ninja" ]; then
      cd "$root" && cmake --preset release || exit 1
    fi
    cd "$root" && cmake --build --preset release -j "$jobs"
  ) 9>"$root/build/release.lock"
}
