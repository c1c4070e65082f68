# The scan-list fuzz target: built with clang's libFuzzer in a separate step and run for
# 10 s; skipped with a message when clang or its fuzzer runtime is missing.
add_test(NAME networks_fuzz_scanlist
  COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/run_fuzz.sh" "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/networks_fuzz" 10)
set_tests_properties(networks_fuzz_scanlist PROPERTIES TIMEOUT 300 LABELS fuzz)
