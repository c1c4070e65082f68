# The media server as a process started and stopped through the library, and the
# Wi-Fi Direct profiles a scenario seeds.
vo_add_test(sim_mediaserver_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/mediaserver_sim_test.cpp LIBS sim_VoWLAPI vosim_world_headers)
add_dependencies(sim_mediaserver_test sim_VoMediaServer)
