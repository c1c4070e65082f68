# The one rule for VO_JOBS, the number of compiles (and, for scripts/test, tests) that run at a
# time, shared by scripts/run, scripts/test and the benchmark scripts (sourced, not run).
#
#   jobs=$(vo_jobs DEFAULT) || exit 2
#
# prints VO_JOBS when it is a whole number of at least 1, DEFAULT when it is unset or empty;
# anything else (0, a word, a negative number) is refused with a message on standard error.
vo_jobs() {
  local v=${VO_JOBS:-}
  if [ -z "$v" ]; then
    echo "$1"
  elif [[ "$v" =~ ^[0-9]+$ ]] && [ "$((10#$v))" -ge 1 ]; then
    echo "$((10#$v))"
  else
    echo "${0##*/}: VO_JOBS must be a whole number of at least 1 (it is '$v'); unset, it is $1" >&2
    return 1
  fi
}
