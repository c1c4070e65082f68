# The WPS runs of the simulated client library on the virtual clock.
vo_add_test(sim_wps_test SOURCES wps_sim_test.cpp LIBS sim_VoWLAPI vosim_world_headers)
