# WPS runs started, cancelled and timed out with real input under a virtual X server
# (skipped without xvfb-run).
if(TARGET sim_VoWLAPI AND TARGET vo_qtview)
  set(core_tests "${CMAKE_SOURCE_DIR}/client/core/tests")
  vo_add_test(client_wps_xvfb_test
    SOURCES tests/wps_xvfb_test.cpp
    LIBS client_mainform_fixture vo_client_main vo_qtview vosim_world_headers vo_test_program
    LABELS e2e SHARDS 5)
  target_include_directories(client_wps_xvfb_test PRIVATE "${core_tests}")
  add_dependencies(client_wps_xvfb_test sim_VoWLAPI vo_program_data)
endif()
