# The 802.1X, certificate and EAP-FAST pages of the profile editor against the simulated
# driver library of the program directory, with certificates made by the test.
if(TARGET sim_VoWLAPI AND TARGET vosim_testcerts)
  set(core_tests "${CMAKE_CURRENT_SOURCE_DIR}/../core/tests")
  set(networks_tests "${CMAKE_CURRENT_SOURCE_DIR}/../networks/tests")
  vo_add_test(client_dot1x_test
    SOURCES tests/dot1x_test.cpp
    LIBS client_profileedit_fixture client_mainform_fixture vo_client_main vo_client_security vosim_world_headers vosim_testcerts)
  target_include_directories(client_dot1x_test PRIVATE "${core_tests}" "${networks_tests}")
  add_dependencies(client_dot1x_test sim_VoWLAPI)
endif()

# A TLS profile edited with real input under a virtual X server (skipped without xvfb-run).
if(TARGET sim_VoWLAPI AND TARGET vosim_testcerts AND TARGET vo_qtview)
  vo_add_test(client_dot1x_xvfb_test
    SOURCES tests/dot1x_xvfb_test.cpp
    LIBS client_profileedit_fixture client_mainform_fixture vo_client_main vo_client_security vo_qtview vosim_world_headers vosim_testcerts vo_test_program
    LABELS e2e)
  target_include_directories(client_dot1x_xvfb_test PRIVATE "${core_tests}" "${networks_tests}")
  add_dependencies(client_dot1x_xvfb_test sim_VoWLAPI)
endif()
