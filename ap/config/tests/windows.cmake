# The access-control and associated-station windows against the simulated library.
if(TARGET sim_VoAPAPI)
  vo_add_test(ap_config_windows_test SOURCES tests/accesscontrol_test.cpp tests/associatelist_test.cpp
              LIBS vo_ap_config vosim_world_headers)
  target_include_directories(ap_config_windows_test PRIVATE "${CMAKE_SOURCE_DIR}/ap/core/tests")
  add_dependencies(ap_config_windows_test sim_VoAPAPI)
endif()
# The configuration wizard and its pages.
if(TARGET sim_VoAPAPI)
  vo_add_test(ap_config_wizard_test SOURCES tests/wizard_test.cpp LIBS vo_ap_config vosim_world_headers)
  target_include_directories(ap_config_wizard_test PRIVATE "${CMAKE_SOURCE_DIR}/ap/core/tests")
  add_dependencies(ap_config_wizard_test sim_VoAPAPI)
endif()
# The advanced settings window.
if(TARGET sim_VoAPAPI)
  vo_add_test(ap_config_advanced_test SOURCES tests/advanced_test.cpp LIBS vo_ap_config vosim_world_headers)
  target_include_directories(ap_config_advanced_test PRIVATE "${CMAKE_SOURCE_DIR}/ap/core/tests")
  add_dependencies(ap_config_advanced_test sim_VoAPAPI)
endif()
