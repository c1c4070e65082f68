# The 802.1X credential prompts, against the simulated driver library's 802.1X networks.
if(TARGET sim_VoWLAPI)
  set(vo_core_tests_dir "${CMAKE_CURRENT_SOURCE_DIR}/../core/tests")
  vo_add_test(networks_prompts_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/prompts_test.cpp
    LIBS client_mainform_fixture vo_client_networks vosim_world_headers)
  target_include_directories(networks_prompts_test PRIVATE "${vo_core_tests_dir}" "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  add_dependencies(networks_prompts_test sim_VoWLAPI)
endif()
