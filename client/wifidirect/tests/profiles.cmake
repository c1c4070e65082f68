# The Wi-Fi Direct profiles and media-sharing windows on the main window's fixture, the
# simulated driver library and the real media server.
if(TARGET sim_VoWLAPI AND TARGET sim_VoMediaServer)
  set(core_tests "${CMAKE_SOURCE_DIR}/client/core/tests")
  vo_add_test(client_wifidirect_profiles_test
    SOURCES tests/profiles_test.cpp tests/mediasharing_test.cpp
    LIBS client_mainform_fixture vo_client_main vosim_world_headers)
  target_include_directories(client_wifidirect_profiles_test PRIVATE "${core_tests}" "${CMAKE_CURRENT_SOURCE_DIR}/tests"
    "${CMAKE_SOURCE_DIR}/sim/tests")
  add_dependencies(client_wifidirect_profiles_test sim_VoWLAPI sim_VoMediaServer)
endif()
# The media-sharing window under a virtual X server with a window manager, driven with real
# input: a server killed on a full disk is shown stopped and told once (skipped without
# xvfb-run, xwininfo and xdotool).
if(TARGET sim_VoWLAPI AND TARGET sim_VoMediaServer AND TARGET vo_qtview)
  set(core_tests "${CMAKE_SOURCE_DIR}/client/core/tests")
  vo_add_test(client_wifidirect_mediasharing_xvfb_test
    SOURCES tests/mediasharing_xvfb_test.cpp
    LIBS client_mainform_fixture vo_client_main vo_qtview vosim_world_headers vo_test_program
    LABELS e2e)
  target_include_directories(client_wifidirect_mediasharing_xvfb_test PRIVATE "${core_tests}"
    "${CMAKE_CURRENT_SOURCE_DIR}/tests" "${CMAKE_SOURCE_DIR}/sim/tests")
  add_dependencies(client_wifidirect_mediasharing_xvfb_test sim_VoWLAPI sim_VoMediaServer)
endif()
