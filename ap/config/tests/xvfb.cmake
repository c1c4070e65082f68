# Brimmar's windows with real input under a virtual X server and a window manager: pastes
# into the number boxes, Home and End in the lists, a long network name (skipped without
# xvfb-run, xwininfo and xdotool).
if(TARGET sim_VoAPAPI AND TARGET vo_qtview)
  vo_add_test(ap_config_xvfb_test SOURCES tests/xvfb_test.cpp
              LIBS vo_ap_config vo_qtview vosim_world_headers vo_test_program LABELS e2e SHARDS 3)
  target_include_directories(ap_config_xvfb_test PRIVATE "${CMAKE_SOURCE_DIR}/ap/core/tests")
  add_dependencies(ap_config_xvfb_test sim_VoAPAPI)
endif()
