# The WPS engine of the profile editor against the simulated library's WPS runs.
if(TARGET sim_VoWLAPI)
  set(core_tests "${CMAKE_CURRENT_SOURCE_DIR}/../core/tests")
  set(networks_tests "${CMAKE_CURRENT_SOURCE_DIR}/../networks/tests")
  vo_add_test(client_wps_engine_test
    SOURCES tests/wps_engine_test.cpp
    LIBS client_profileedit_fixture client_mainform_fixture vo_client_main vo_client_security vosim_world_headers)
  target_include_directories(client_wps_engine_test PRIVATE "${core_tests}" "${networks_tests}")
  add_dependencies(client_wps_engine_test sim_VoWLAPI)
endif()
# The WPS pages and the runs they start: registrar, received credentials, external registrar.
if(TARGET sim_VoWLAPI)
  set(core_tests "${CMAKE_CURRENT_SOURCE_DIR}/../core/tests")
  set(networks_tests "${CMAKE_CURRENT_SOURCE_DIR}/../networks/tests")
  vo_add_test(client_wps_pages_test
    SOURCES tests/wps_pages_test.cpp
    LIBS client_mainform_fixture vo_client_main vo_client_security vosim_world_headers)
  target_include_directories(client_wps_pages_test PRIVATE "${core_tests}" "${networks_tests}")
  add_dependencies(client_wps_pages_test sim_VoWLAPI)
endif()
