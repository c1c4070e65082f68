# The device map of the Wi-Fi Direct page: its arithmetic, and the map on the main window's
# fixture with the simulated driver library.
if(TARGET sim_VoWLAPI)
  set(core_tests "${CMAKE_SOURCE_DIR}/client/core/tests")
  vo_add_test(client_wifidirect_map_test
    SOURCES tests/map_test.cpp
    LIBS client_mainform_fixture vo_client_main vosim_world_headers)
  target_include_directories(client_wifidirect_map_test PRIVATE "${core_tests}" "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  add_dependencies(client_wifidirect_map_test sim_VoWLAPI)
endif()
