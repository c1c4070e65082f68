# The libFuzzer targets of the parsers of outside input.  They are built with clang (libFuzzer
# is clang's) as part of the test build, by the build tool with the rest of the build, so that
# `cmake --build -j N` bounds their compiles with everything else; each target is then a
# CTest test of its own (label `fuzz`) that only runs the target for a few seconds, on one
# core, side by side with the other tests.
#
# Without clang or its fuzzer runtime the tests are still listed and report themselves
# skipped with the reason, which tells the two apart.
#
#   vo_fuzz_objects(GROUP SOURCES file... [FLAGS flag...] [DEPENDS file...])
#     compiles sources once into objects of GROUP (objects several targets share).
#   vo_fuzz_target(NAME GROUPS group... [LIBS lib...] [SECONDS n] [SEEDS dir [SEED_PATTERN glob]]
#                  [ARGS arg...])
#     links the groups' objects into fuzz_NAME and adds the test fuzz_NAME, which runs it for
#     SECONDS (default 10) from a corpus seeded with the files of SEEDS (those matching
#     SEED_PATTERN), with the extra libFuzzer ARGS.

set(VO_FUZZ_DIR "${CMAKE_BINARY_DIR}/fuzz")
set(VO_FUZZ_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(VO_FUZZ_CXX "")
set(VO_FUZZ_MISSING "")

# Whether this clang++ runs and is clang: a name on PATH may be a link left behind (ccache's
# masquerading clang++ once clang was removed, a cached path from an earlier configure).
function(vo_fuzz_clang_runs path out)
  set(${out} FALSE PARENT_SCOPE)
  if(NOT path OR NOT EXISTS "${path}")
    return()
  endif()
  execute_process(COMMAND "${path}" --version RESULT_VARIABLE rc OUTPUT_VARIABLE version ERROR_QUIET)
  if(rc EQUAL 0 AND version MATCHES "clang version")
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# VO_FUZZ_CLANG (a cache entry: -DVO_FUZZ_CLANG=path chooses one) is the first of the names
# that runs as clang.
vo_fuzz_clang_runs("${VO_FUZZ_CLANG}" clang_runs)
if(NOT clang_runs)
  set(seen "")
  foreach(name clang++ clang++-19 clang++-18 clang++-17 clang++-16 clang++-15 clang++-14 clang++-13)
    unset(candidate)
    find_program(candidate NAMES ${name} NO_CACHE)
    if(NOT candidate)
      continue()
    endif()
    vo_fuzz_clang_runs("${candidate}" clang_runs)
    if(clang_runs)
      set(VO_FUZZ_CLANG "${candidate}" CACHE FILEPATH "clang++ for the fuzz targets" FORCE)
      break()
    endif()
    list(APPEND seen "${candidate}")
  endforeach()
endif()
if(NOT clang_runs)
  set(VO_FUZZ_CLANG "VO_FUZZ_CLANG-NOTFOUND" CACHE FILEPATH "clang++ for the fuzz targets" FORCE)
  if(seen)
    list(JOIN seen ", " seen)
    set(VO_FUZZ_MISSING "clang is not installed (${seen} does not run as clang)")
  else()
    set(VO_FUZZ_MISSING "clang is not installed (no clang++ on PATH)")
  endif()
else()
  # The fuzzer runtime is a package of its own on some systems: a target must link.
  set(probe_dir "${CMAKE_BINARY_DIR}/CMakeFiles/vo_fuzz_probe")
  file(MAKE_DIRECTORY "${probe_dir}")
  file(WRITE "${probe_dir}/probe.cpp"
    "#include <cstddef>\n#include <cstdint>\n"
    "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
  if(NOT VO_FUZZ_PROBED STREQUAL "${VO_FUZZ_CLANG}")
    execute_process(
      COMMAND "${VO_FUZZ_CLANG}" -fsanitize=fuzzer,address,undefined probe.cpp -o probe
      WORKING_DIRECTORY "${probe_dir}" RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
    if(probe_result EQUAL 0)
      set(VO_FUZZ_PROBED "${VO_FUZZ_CLANG}" CACHE INTERNAL "clang++ that links fuzz targets")
    endif()
  endif()
  if(VO_FUZZ_PROBED STREQUAL "${VO_FUZZ_CLANG}")
    set(VO_FUZZ_CXX "${VO_FUZZ_CLANG}")
  else()
    set(VO_FUZZ_MISSING "clang's fuzzer runtime is missing (${VO_FUZZ_CLANG} cannot link -fsanitize=fuzzer)")
  endif()
endif()
if(VO_FUZZ_MISSING)
  message(STATUS "fuzz targets: ${VO_FUZZ_MISSING}; their tests report themselves skipped")
endif()

# What every fuzz object compiles with: the sanitizers and the warnings of the test build, as
# errors exactly where the build treats them so (every file a fuzz target compiles is the
# project's).  `cmake --compile-no-warning-as-error` leaves CMAKE_COMPILE_WARNING_AS_ERROR on
# and only makes CMake ignore it: the mode is read from the compile command CMake wrote for a
# probe source of the ordinary build (cmake/fuzz_mode.sh).  Debug information is line tables
# only, as in the test build: a finding's stack names its files and lines.
set(VO_FUZZ_FLAGS -std=c++20 -gline-tables-only -O1 -fsanitize=address,undefined -fno-sanitize-recover=all
    -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
if(VO_FUZZ_CXX AND NOT TARGET vo_warning_probe)
  add_library(vo_warning_probe OBJECT EXCLUDE_FROM_ALL "${VO_FUZZ_CMAKE_DIR}/warning_probe.cpp")
  set_target_properties(vo_warning_probe PROPERTIES EXPORT_COMPILE_COMMANDS ON)
endif()
# The mode lives in the compile commands, which the build tool does not see as an input of a
# fuzz object: a stamp that holds it (rewritten only when it changes, at every build) is one,
# so switching the mode compiles the fuzz objects again (cmake/fuzz_mode.sh), and each fuzz
# compile adds -Werror by what the stamp says (cmake/fuzz_cc.sh).
set(VO_FUZZ_MODE_STAMP "${VO_FUZZ_DIR}/warnings-mode")
set(VO_FUZZ_CC sh "${VO_FUZZ_CMAKE_DIR}/fuzz_cc.sh" "${VO_FUZZ_MODE_STAMP}")
if(VO_FUZZ_CXX AND NOT TARGET vo_fuzz_mode)
  add_custom_target(vo_fuzz_mode
    COMMAND sh "${VO_FUZZ_CMAKE_DIR}/fuzz_mode.sh" "${CMAKE_BINARY_DIR}/compile_commands.json"
            "${VO_FUZZ_CMAKE_DIR}/warning_probe.cpp" "${VO_FUZZ_MODE_STAMP}"
    BYPRODUCTS "${VO_FUZZ_MODE_STAMP}"
    VERBATIM)
endif()

if(VO_FUZZ_CXX AND NOT TARGET vo_fuzz_targets)
  add_custom_target(vo_fuzz_targets ALL)
endif()

function(vo_fuzz_objects group)
  cmake_parse_arguments(F "" "" "SOURCES;FLAGS;DEPENDS" ${ARGN})
  if(NOT VO_FUZZ_CXX)
    return()
  endif()
  set(objs)
  foreach(src IN LISTS F_SOURCES)
    get_filename_component(stem "${src}" NAME_WE)
    set(obj "${VO_FUZZ_DIR}/obj/${group}/${stem}.o")
    file(RELATIVE_PATH shown "${CMAKE_SOURCE_DIR}" "${src}")
    add_custom_command(
      OUTPUT "${obj}"
      COMMAND ${VO_FUZZ_CC} ${CMAKE_CXX_COMPILER_LAUNCHER} "${VO_FUZZ_CXX}" ${VO_FUZZ_FLAGS} -fsanitize=fuzzer-no-link ${F_FLAGS}
              -MD -MF "${obj}.d" -c "${src}" -o "${obj}"
      DEPENDS "${src}" "${VO_FUZZ_MODE_STAMP}" ${F_DEPENDS}
      DEPFILE "${obj}.d"
      COMMENT "Fuzz object ${group}/${stem}.o (${shown})"
      VERBATIM COMMAND_EXPAND_LISTS)
    list(APPEND objs "${obj}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VO_FUZZ_OBJS_${group} ${objs})
endfunction()

function(vo_fuzz_target name)
  cmake_parse_arguments(F "" "SECONDS;SEEDS;SEED_PATTERN" "GROUPS;LIBS;ARGS" ${ARGN})
  if(NOT F_SEED_PATTERN)
    set(F_SEED_PATTERN "*")
  endif()
  if(NOT F_SECONDS)
    set(F_SECONDS 10)
  endif()
  set(bin "${VO_FUZZ_DIR}/fuzz_${name}")
  if(VO_FUZZ_CXX)
    set(objs)
    foreach(g IN LISTS F_GROUPS)
      get_property(o GLOBAL PROPERTY VO_FUZZ_OBJS_${g})
      list(APPEND objs ${o})
    endforeach()
    add_custom_command(
      OUTPUT "${bin}"
      COMMAND "${VO_FUZZ_CXX}" ${VO_FUZZ_FLAGS} -fsanitize=fuzzer ${objs} ${F_LIBS} -o "${bin}"
      DEPENDS ${objs}
      COMMENT "Fuzz target fuzz_${name}"
      VERBATIM COMMAND_EXPAND_LISTS)
    add_custom_target(vo_fuzz_${name} DEPENDS "${bin}")
    add_dependencies(vo_fuzz_targets vo_fuzz_${name})
    set(skip "")
  else()
    set(skip "${VO_FUZZ_MISSING}")
  endif()
  add_test(NAME fuzz_${name}
    COMMAND sh "${CMAKE_SOURCE_DIR}/cmake/fuzz_run.sh" "${bin}" "${VO_FUZZ_DIR}/run_${name}" "${F_SECONDS}"
            "${F_SEEDS}" "${F_SEED_PATTERN}" "${skip}" ${F_ARGS})
  set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz TIMEOUT 300 SKIP_RETURN_CODE 77)
endfunction()
