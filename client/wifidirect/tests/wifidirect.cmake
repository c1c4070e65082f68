# The Wi-Fi Direct page and the settings wizard on the main window's fixture and the
# simulated driver library.
if(TARGET sim_VoWLAPI)
  set(core_tests "${CMAKE_SOURCE_DIR}/client/core/tests")
  vo_add_test(client_wifidirect_test
    SOURCES tests/page_test.cpp tests/wizard_test.cpp
    LIBS client_mainform_fixture vo_client_main vosim_world_headers)
  target_include_directories(client_wifidirect_test PRIVATE "${core_tests}" "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  add_dependencies(client_wifidirect_test sim_VoWLAPI)
endif()
