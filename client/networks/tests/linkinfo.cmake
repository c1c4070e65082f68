# The link-information window: its status tick, what it writes into the main window and its
# three pages, against the simulated driver library of the program directory.
if(TARGET sim_VoWLAPI)
  set(vo_core_tests_dir "${CMAKE_CURRENT_SOURCE_DIR}/../core/tests")
  vo_add_test(networks_linkinfo_test
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/linkinfo_test.cpp
    LIBS client_mainform_fixture vo_client_networks vosim_world_headers)
  target_include_directories(networks_linkinfo_test PRIVATE "${vo_core_tests_dir}" "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  add_dependencies(networks_linkinfo_test sim_VoWLAPI)
endif()
