# The library's profile files, profile identifiers, single sign-on and EAP configuration
# stand-in.
vo_add_test(sim_profiles_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/profiles_sim_test.cpp LIBS sim_VoWLAPI vosim_world_headers)
