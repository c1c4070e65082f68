# The profile list, saving, activation and connecting from the site survey, against the
# simulated driver library of the program directory.
if(TARGET sim_VoWLAPI)
  set(vo_core_tests_dir "${CMAKE_CURRENT_SOURCE_DIR}/../core/tests")
  vo_add_test(networks_profiles_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/profiles_test.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/connect_test.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/profileedit_nav_test.cpp
    LIBS client_mainform_fixture vo_client_main vosim_world_headers SHARDS 3)
  target_include_directories(networks_profiles_test PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests" "${vo_core_tests_dir}")
  add_dependencies(networks_profiles_test sim_VoWLAPI)
endif()

# A profile added in the windows is listed after a restart, also by the real program under a
# virtual X server (that part skipped without xvfb-run).
if(TARGET sim_VoWLAPI AND TARGET Stelvon)
  vo_add_test(networks_profiles_e2e_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/profiles_e2e_test.cpp
    LIBS client_mainform_fixture vo_client_main vosim_world_headers vo_test_program
    LABELS e2e)
  target_include_directories(networks_profiles_e2e_test PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests" "${vo_core_tests_dir}")
  add_dependencies(networks_profiles_e2e_test sim_VoWLAPI Stelvon)
  function(vo_profiles_e2e_needs_snap)
    if(TARGET snap)
      add_dependencies(networks_profiles_e2e_test snap)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL vo_profiles_e2e_needs_snap)
endif()
