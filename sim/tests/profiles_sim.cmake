# The library's profile files, profile identifiers, single sign-on and EAP configuration
# stand-in.
vo_add_test(sim_profiles_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/profiles_sim_test.cpp LIBS sim_VoWLAPI vosim_world_headers)

# The profile file's reader under libFuzzer, briefly.
add_test(NAME sim_fuzz_profilefile
  COMMAND "${CMAKE_SOURCE_DIR}/sim/world/fuzz/run_fuzz_profilefile.sh" "${CMAKE_SOURCE_DIR}/sim/world"
          "${CMAKE_BINARY_DIR}/sim_fuzz_profilefile" 10)
set_tests_properties(sim_fuzz_profilefile PROPERTIES TIMEOUT 300 LABELS fuzz)

# The files kept in the state directory and in shared folders: refused folders, every stored
# name crossed with a link, a folder, a FIFO, a damaged line and CR-only line ends, planted
# links, two writer processes.
vo_add_test(sim_statefiles_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/statefiles_sim_test.cpp
            LIBS sim_VoWLAPI vosim_world_headers vosim_testcerts)
# Loads the certificate library at run time, as the programs do.
add_dependencies(sim_statefiles_test sim_VoCertMgr)
