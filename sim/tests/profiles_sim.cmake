# The library's profile files, profile identifiers, single sign-on and EAP configuration
# stand-in.
vo_add_test(sim_profiles_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/profiles_sim_test.cpp LIBS sim_VoWLAPI vosim_world_headers)

# The profile file's reader under libFuzzer, briefly.
set(fz_world "${CMAKE_SOURCE_DIR}/sim/world")
vo_fuzz_objects(profilefile SOURCES "${fz_world}/fuzz/fuzz_profilefile.cpp" "${fz_world}/profilefile.cpp" "${fz_world}/hex.cpp"
  FLAGS "-I${fz_world}" "-I${CMAKE_SOURCE_DIR}/interfaces" "-I${CMAKE_SOURCE_DIR}/platform/winapi/include")
vo_fuzz_target(profilefile GROUPS profilefile SECONDS 10 SEEDS "${fz_world}/fuzz/seeds_profilefile" ARGS -max_len=16384)

# The files kept in the state directory and in shared folders: refused folders, every stored
# name crossed with a link, a folder, a FIFO, a damaged line and CR-only line ends, planted
# links, two writer processes.
# Four shares: the two writer processes and the stored-name walk each take seconds.
vo_add_test(sim_statefiles_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/statefiles_sim_test.cpp
            LIBS sim_VoWLAPI vosim_world_headers vosim_testcerts SHARDS 4)
# Loads the certificate library at run time, as the programs do.
add_dependencies(sim_statefiles_test sim_VoCertMgr)
