# The Wi-Fi Direct world: the own device and its switch, scans that find the scenario's
# peers, groups started and left, and the stored profiles.
vo_add_test(sim_p2p_test SOURCES p2p_sim_test.cpp LIBS sim_VoWLAPI vosim_world_headers)
