# The scenario keys of the client's rarer paths: the adapter removed and returned, the
# hardware radio switch, the change-password request, the station link in the concurrent mode.
vo_add_test(sim_clientevents_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/clientevents_test.cpp LIBS sim_VoWLAPI vosim_world_headers)
