# The access point behind VoAPAPI: stored configuration and access list in the shared state,
# the access point going down and up on every apply, stations by time and access list, the
# drifting signal and keys of other libraries kept in the state file.
vo_add_test(sim_accesspoint_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/accesspoint_test.cpp LIBS sim_VoAPAPI vosim_world_headers)
# Country regions: channel lists by region, model and 802.11h, the custom region, limits.
vo_add_test(sim_apregions_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/apregions_test.cpp LIBS sim_VoAPAPI vosim_world_headers)
