# The site survey: its list logic on hand-built scan lists, and the window against the
# simulated driver library of the program directory.
set(vo_core_tests_dir "${CMAKE_CURRENT_SOURCE_DIR}/../core/tests")
vo_add_test(networks_survey_list_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/survey_list_test.cpp
  LIBS vo_client_networks)
target_include_directories(networks_survey_list_test PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")

if(TARGET sim_VoWLAPI)
  vo_add_test(networks_survey_form_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/survey_form_test.cpp
    LIBS client_mainform_fixture vo_client_networks vosim_world_headers)
  target_include_directories(networks_survey_form_test PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests" "${vo_core_tests_dir}")
  add_dependencies(networks_survey_form_test sim_VoWLAPI)
endif()

# The site survey of the real program under a virtual X server (skipped without xvfb-run).
# The snapshot tool is defined after this folder: its dependency is added at the end.
if(TARGET Stelvon AND TARGET sim_VoWLAPI)
  vo_add_test(networks_survey_e2e_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/survey_e2e_test.cpp LIBS vo_test_program LABELS e2e)
  add_dependencies(networks_survey_e2e_test Stelvon sim_VoWLAPI)
  function(vo_networks_e2e_needs_snap)
    if(TARGET snap)
      add_dependencies(networks_survey_e2e_test snap)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL vo_networks_e2e_needs_snap)
endif()

# The survey as a real window, sorted from its popup menu with real input under a virtual X
# server (skipped without xvfb-run).
if(TARGET sim_VoWLAPI AND TARGET vo_qtview)
  vo_add_test(networks_survey_xvfb_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/survey_xvfb_test.cpp
    LIBS client_mainform_fixture vo_client_main vo_qtview vosim_world_headers vo_test_program
    LABELS e2e)
  target_include_directories(networks_survey_xvfb_test PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests" "${vo_core_tests_dir}")
  add_dependencies(networks_survey_xvfb_test sim_VoWLAPI)
endif()
