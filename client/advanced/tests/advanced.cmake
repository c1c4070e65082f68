# The advanced-settings window and its wireless page, on the main window's fixture and the
# simulated driver library.
if(TARGET sim_VoWLAPI)
  set(core_tests "${CMAKE_SOURCE_DIR}/client/core/tests")
  vo_add_test(client_advanced_test
    SOURCES tests/tables_test.cpp tests/window_test.cpp tests/wireless_test.cpp tests/extap_test.cpp tests/qos_test.cpp tests/dot11n_test.cpp
    LIBS client_mainform_fixture vo_client_main vosim_world_headers)
  target_include_directories(client_advanced_test PRIVATE "${core_tests}" "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  add_dependencies(client_advanced_test sim_VoWLAPI)
endif()

# End to end under a virtual X server: the program of the program directory, its advanced
# window opened by a click (skipped without xvfb-run, xwininfo and xdotool).
if(TARGET Stelvon AND TARGET sim_VoWLAPI)
  vo_add_test(client_advanced_xvfb_test SOURCES tests/advanced_xvfb_test.cpp LIBS vo_test_program LABELS e2e)
  add_dependencies(client_advanced_xvfb_test Stelvon sim_VoWLAPI)
endif()

# A link made from the site survey comes back after each Apply of the wireless page and each
# WMM switch, driven with real input under a virtual X server (skipped without xvfb-run).
if(TARGET sim_VoWLAPI AND TARGET vo_qtview)
  vo_add_test(client_advanced_reconnect_xvfb_test
    SOURCES tests/reconnect_xvfb_test.cpp
    LIBS client_mainform_fixture vo_client_main vo_qtview vosim_world_headers vo_test_program
    LABELS e2e)
  target_include_directories(client_advanced_reconnect_xvfb_test PRIVATE "${CMAKE_SOURCE_DIR}/client/core/tests")
  add_dependencies(client_advanced_reconnect_xvfb_test sim_VoWLAPI vo_program_data)
endif()
