# The Wi-Fi Direct device map model, the driver events and the connection follow-up, on the
# main window's fixture and the simulated driver library.
if(TARGET sim_VoWLAPI)
  set(core_tests "${CMAKE_SOURCE_DIR}/client/core/tests")
  vo_add_test(client_wifidirect_events_test
    SOURCES tests/topology_test.cpp tests/events_test.cpp
    LIBS client_mainform_fixture vo_client_main vosim_world_headers)
  target_include_directories(client_wifidirect_events_test PRIVATE "${core_tests}" "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  add_dependencies(client_wifidirect_events_test sim_VoWLAPI)
endif()

# A peer's request accepted in the wizard as a real window under a virtual X server (skipped
# without xvfb-run, xwininfo and xdotool).
if(TARGET sim_VoWLAPI AND TARGET vo_qtview)
  vo_add_test(client_wifidirect_request_xvfb_test
    SOURCES tests/request_xvfb_test.cpp
    LIBS client_mainform_fixture vo_client_main vo_qtview vosim_world_headers vo_test_program
    LABELS e2e)
  target_include_directories(client_wifidirect_request_xvfb_test PRIVATE "${core_tests}" "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  add_dependencies(client_wifidirect_request_xvfb_test sim_VoWLAPI)
endif()

# Connecting from the map as a user does it, under a virtual X server: a peer's PIN typed
# into the connect page; a client's address renewed; leaving a group and joining another
# (skipped without xvfb-run, xwininfo and xdotool).  Six walks, each in a share of its own.
if(TARGET sim_VoWLAPI AND TARGET vo_qtview)
  vo_add_test(client_wifidirect_connect_xvfb_test
    SOURCES tests/connect_xvfb_test.cpp
    LIBS client_mainform_fixture vo_client_main vo_qtview vosim_world_headers vo_test_program
    LABELS e2e SHARDS 6)
  target_include_directories(client_wifidirect_connect_xvfb_test PRIVATE "${core_tests}" "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  add_dependencies(client_wifidirect_connect_xvfb_test sim_VoWLAPI)
endif()

# What the driver tells while a box or the settings wizard is on the screen, under a virtual X
# server (skipped without xvfb-run, xwininfo and xdotool).
if(TARGET sim_VoWLAPI AND TARGET vo_qtview)
  vo_add_test(client_wifidirect_overlap_xvfb_test
    SOURCES tests/overlap_xvfb_test.cpp
    LIBS client_mainform_fixture vo_client_main vo_qtview vosim_world_headers vo_test_program
    LABELS e2e SHARDS 10)
  target_include_directories(client_wifidirect_overlap_xvfb_test PRIVATE "${core_tests}" "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  add_dependencies(client_wifidirect_overlap_xvfb_test sim_VoWLAPI)
endif()

# Right-clicks on the map after windows the program closed itself open the menu and run
# nothing, under a virtual X server (skipped without xvfb-run, xwininfo and xdotool).
if(TARGET sim_VoWLAPI AND TARGET vo_qtview)
  vo_add_test(client_wifidirect_popup_xvfb_test
    SOURCES tests/popup_xvfb_test.cpp
    LIBS client_mainform_fixture vo_client_main vo_qtview vosim_world_headers vo_test_program
    LABELS e2e)
  target_include_directories(client_wifidirect_popup_xvfb_test PRIVATE "${core_tests}" "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  add_dependencies(client_wifidirect_popup_xvfb_test sim_VoWLAPI)
endif()

# The page's on/off state after the radio switch and the tray's mode switches, its tab
# greyed out with the radio off, and Wi-Fi Direct offered after the adapter's hand-back, under a virtual X server (skipped without xvfb-run, xwininfo
# and xdotool).
if(TARGET sim_VoWLAPI AND TARGET vo_qtview)
  vo_add_test(client_wifidirect_state_xvfb_test
    SOURCES tests/state_xvfb_test.cpp
    LIBS client_mainform_fixture vo_client_main vo_qtview vosim_world_headers vo_test_program
    LABELS e2e SHARDS 3)
  target_include_directories(client_wifidirect_state_xvfb_test PRIVATE "${core_tests}" "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  add_dependencies(client_wifidirect_state_xvfb_test sim_VoWLAPI)
endif()
