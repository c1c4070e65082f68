# The profile editor: its window, set-ups, record conversion and basic pages, against the
# simulated driver library of the program directory.
if(TARGET sim_VoWLAPI)
  set(core_tests "${CMAKE_CURRENT_SOURCE_DIR}/../core/tests")
  # The profile editor's test fixture (tests/profileedit_fixture.h), compiled once for the
  # editor's tests here and in security.
  add_library(client_profileedit_fixture STATIC tests/profileedit_fixture.cpp)
  target_include_directories(client_profileedit_fixture PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  target_link_libraries(client_profileedit_fixture PUBLIC client_mainform_fixture)
  vo_add_test(client_profileedit_test
    SOURCES tests/profileedit_setup_test.cpp
      tests/profileedit_pages_test.cpp
    LIBS client_profileedit_fixture client_mainform_fixture vo_client_main vosim_world_headers)
  target_include_directories(client_profileedit_test PRIVATE "${core_tests}" "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  add_dependencies(client_profileedit_test sim_VoWLAPI)
endif()

# The editor as a real window under a virtual X server (skipped without xvfb-run).
if(TARGET sim_VoWLAPI AND TARGET vo_qtview)
  vo_add_test(client_profileedit_xvfb_test
    SOURCES tests/profileedit_xvfb_test.cpp
    LIBS client_profileedit_fixture client_mainform_fixture vo_client_main vo_qtview vosim_world_headers vo_test_program
    LABELS e2e)
  target_include_directories(client_profileedit_xvfb_test PRIVATE "${core_tests}" "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  add_dependencies(client_profileedit_xvfb_test sim_VoWLAPI)
endif()
