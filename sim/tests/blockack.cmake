# Block ack in the client driver: sessions with the associated access point, the peer query
# and delete, the stored capability, policy and coexistence mode, and the hosted network
# running on across a reload.
vo_add_test(sim_blockack_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/blockack_sim_test.cpp LIBS sim_VoWLAPI vosim_world_headers)
