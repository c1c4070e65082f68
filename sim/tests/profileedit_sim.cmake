# The exports of the client's profile editor: PAC lists, ad hoc WPA2, channel lists and the
# scenario's stored profiles.
vo_add_test(sim_profileedit_test SOURCES profileedit_sim_test.cpp LIBS sim_VoWLAPI vosim_world_headers)
