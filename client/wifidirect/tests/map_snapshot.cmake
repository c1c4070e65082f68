# The device map after a scan of seven scenario peers, rendered by the Qt view (offscreen).
if(TARGET sim_VoWLAPI AND TARGET vo_qtview)
  set(core_tests "${CMAKE_SOURCE_DIR}/client/core/tests")
  vo_add_test(client_wifidirect_map_snapshot_test
    SOURCES tests/map_snapshot_test.cpp
            "${CMAKE_SOURCE_DIR}/platform/qtview/tests/QtTestMain.cpp"
    LIBS client_mainform_fixture vo_client_main vosim_world_headers vo_qtview
    ENV "VO_WDMAP_SNAPSHOT_DIR=${CMAKE_CURRENT_BINARY_DIR}/snapshots")
  target_include_directories(client_wifidirect_map_snapshot_test PRIVATE "${core_tests}" "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  add_dependencies(client_wifidirect_map_snapshot_test sim_VoWLAPI)
endif()
