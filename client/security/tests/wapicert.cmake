# The WAPI certificate page of the profile editor and the certificate-management page, against
# the simulated driver and certificate libraries of the program directory, with certificates
# made by the test.
if(TARGET sim_VoWLAPI AND TARGET sim_VoCertMgr AND TARGET vosim_testcerts)
  set(core_tests "${CMAKE_CURRENT_SOURCE_DIR}/../core/tests")
  set(networks_tests "${CMAKE_CURRENT_SOURCE_DIR}/../networks/tests")
  vo_add_test(client_wapicert_test
    SOURCES
      tests/wapicert_fixture.cpp tests/wapicert_page_test.cpp
      tests/wapicert_management_test.cpp
    LIBS client_profileedit_fixture client_mainform_fixture vo_client_main vo_client_security vosim_world_headers vosim_testcerts)
  target_include_directories(client_wapicert_test PRIVATE "${core_tests}" "${networks_tests}"
    "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  add_dependencies(client_wapicert_test sim_VoWLAPI sim_VoCertMgr)
endif()

# A certificate installed from the windows with real input under a virtual X server (skipped
# without xvfb-run).
if(TARGET sim_VoWLAPI AND TARGET sim_VoCertMgr AND TARGET vosim_testcerts AND TARGET vo_qtview)
  vo_add_test(client_wapicert_xvfb_test
    SOURCES
      tests/wapicert_fixture.cpp tests/wapicert_xvfb_test.cpp
    LIBS client_profileedit_fixture client_mainform_fixture vo_client_main vo_client_security vo_qtview vosim_world_headers vosim_testcerts vo_test_program
    LABELS e2e)
  target_include_directories(client_wapicert_xvfb_test PRIVATE "${core_tests}" "${networks_tests}"
    "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  add_dependencies(client_wapicert_xvfb_test sim_VoWLAPI sim_VoCertMgr)
endif()
