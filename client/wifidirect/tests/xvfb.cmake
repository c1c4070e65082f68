# Wi-Fi Direct switched on from the page of the installed client and kept over a restart,
# under a virtual X server (skipped without xvfb-run, xwininfo and xdotool).
if(TARGET Stelvon AND TARGET sim_VoWLAPI)
  vo_add_test(client_wifidirect_xvfb_test SOURCES tests/wifidirect_xvfb_test.cpp LIBS vo_test_program LABELS e2e)
  add_dependencies(client_wifidirect_xvfb_test Stelvon sim_VoWLAPI)
endif()
