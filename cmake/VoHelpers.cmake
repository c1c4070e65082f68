# Shared build helpers.

# Test support (header only, widgets/testing): a program started as a whole process, a
# program directory of its own for a test (VoTestDir.h), looks at the X server's windows over
# xcb (VoXLook.h).  Every test has it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VO_TEST_XCB REQUIRED IMPORTED_TARGET GLOBAL xcb)
add_library(vo_test_program INTERFACE)
target_include_directories(vo_test_program INTERFACE "${CMAKE_SOURCE_DIR}/widgets/testing")
target_link_libraries(vo_test_program INTERFACE PkgConfig::VO_TEST_XCB)

# vo_add_test(NAME SOURCES src... [LIBS lib...] [LABELS label...] [ENV VAR=value...] [SHARDS n])
# One GoogleTest executable, registered with CTest as one test.  The test runs in a
# home of its own (cmake/run_test.sh) so that nothing touches the user's own state.
# With SHARDS n (n > 1) the executable is registered as n tests, NAME.1ofN to NAME.NofN, that
# CTest runs side by side: each runs every n-th of the executable's tests, in a home of its
# own (run_test.sh --shard).  For executables whose tests are independent of each other.
set(VO_E2E_PROCESSORS 1 CACHE STRING "The processors CTest counts for each end-to-end test (label e2e)")
if(NOT VO_E2E_PROCESSORS MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "VO_E2E_PROCESSORS wants a whole number above 0, not '${VO_E2E_PROCESSORS}'")
endif()

function(vo_add_test name)
  cmake_parse_arguments(T "" "SHARDS" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} vo_test_program GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VO_TEST_BIN_DIR}")
  vo_use_test_pch(${name})
  set(env
    "VO_TEST=1"
    "VO_BIN_DIR=${VO_BIN_DIR}"
    "VO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "QT_QPA_PLATFORM=offscreen"
    ${T_ENV})
  if(NOT T_SHARDS)
    set(T_SHARDS 1)
  endif()
  if(NOT T_SHARDS MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "vo_add_test(${name}): SHARDS wants a whole number above 0, not '${T_SHARDS}'")
  endif()
  set(entries)
  if(T_SHARDS EQUAL 1)
    add_test(NAME ${name}
             COMMAND sh "${CMAKE_SOURCE_DIR}/cmake/run_test.sh" "${CMAKE_BINARY_DIR}/testhome/${name}" $<TARGET_FILE:${name}>)
    list(APPEND entries ${name})
  else()
    math(EXPR last "${T_SHARDS} - 1")
    foreach(i RANGE 0 ${last})
      math(EXPR k "${i} + 1")
      set(entry "${name}.${k}of${T_SHARDS}")
      add_test(NAME ${entry}
               COMMAND sh "${CMAKE_SOURCE_DIR}/cmake/run_test.sh" --shard "${i}/${T_SHARDS}"
                       "${CMAKE_BINARY_DIR}/testhome/${entry}" $<TARGET_FILE:${name}>)
      list(APPEND entries ${entry})
    endforeach()
  endif()
  set_tests_properties(${entries} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  # A test's home is its own: a run of it again (setup_programs) waits for the lock on it.
  foreach(entry IN LISTS entries)
    set_tests_properties(${entry} PROPERTIES RESOURCE_LOCK "testhome_${entry}")
  endforeach()
  if(T_LABELS)
    set_tests_properties(${entries} PROPERTIES LABELS "${T_LABELS}")
  endif()
  # An end-to-end test (an X server and its window manager beside the program) keeps about
  # three quarters of a core busy on the whole, in bursts: CTest counts it as
  # VO_E2E_PROCESSORS (1; two of them side by side on two cores took 56 to 61 per cent of the time
  # one at a time took, and passed).  2 runs them one at a time on two cores, where a starved
  # window manager answers late.
  if("e2e" IN_LIST T_LABELS AND VO_E2E_PROCESSORS GREATER 1)
    set_tests_properties(${entries} PROPERTIES PROCESSORS ${VO_E2E_PROCESSORS})
  endif()
endfunction()

# vo_program_name(target FILE_NAME) — give a target the file name the programs look for
# in the program directory ("Stelvon.exe", "VoWLAPI.dll").
function(vo_program_name target file_name)
  get_filename_component(stem "${file_name}" NAME_WE)
  get_filename_component(ext "${file_name}" LAST_EXT)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME "${stem}" PREFIX "" SUFFIX "${ext}")
endfunction()

# vo_optimise_for_size() — in the optimised builds, compile the targets of the calling folder
# and of the folders it adds afterwards for size (-Os).  For code that mostly runs once (the
# windows' constructors, the simulated libraries) the smaller code costs hardly any time and
# keeps far fewer pages resident.
macro(vo_optimise_for_size)
  add_compile_options("$<${VO_OPTIMISED}:-Os>")
endmacro()

