# The link as the simulated adapter measures it (counters, signal readings, failures,
# hidden networks, WAPI progress, crowded places).
vo_add_test(sim_linkinfo_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/linkinfo_world_test.cpp LIBS sim_VoWLAPI vosim_world_headers)
