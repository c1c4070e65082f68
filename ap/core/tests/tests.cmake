# Brimmar's core tests.
vo_add_test(ap_core_test
  SOURCES tests/settings_test.cpp tests/functions_test.cpp tests/texts_test.cpp tests/windows_test.cpp
  LIBS vo_ap_core vo_test_program)
add_dependencies(ap_core_test sim_VoAPAPI)

# The entry point inside the test process.
vo_add_test(ap_startup_test SOURCES tests/startup_test.cpp ApWinMain.cpp LIBS vo_ap_core vo_test_program)
target_compile_definitions(ap_startup_test PRIVATE VO_NO_PROGRAM_MAIN)

# Brimmar and Stelvon as whole processes.
vo_add_test(ap_startup_process_test SOURCES tests/startup_process_test.cpp LIBS vo_test_program)
add_dependencies(ap_startup_process_test Brimmar)
if(TARGET Stelvon)
  add_dependencies(ap_startup_process_test Stelvon)
endif()

# The main window against the simulated library of the program directory.
if(TARGET sim_VoAPAPI)
  vo_add_test(ap_mainform_test SOURCES tests/mainform_test.cpp tests/mainform_ap_test.cpp LIBS vo_ap_core vosim_world_headers)
  add_dependencies(ap_mainform_test sim_VoAPAPI)
endif()

# The round trip client -> access point -> client through the mode switcher, under a
# virtual X server (skipped without xvfb-run and xdotool).
if(TARGET Stelvon AND TARGET sim_VoAPAPI AND TARGET sim_VoWLAPI AND TARGET sim_RaZiza)
  vo_add_test(ap_roundtrip_xvfb_test SOURCES tests/roundtrip_xvfb_test.cpp LIBS vo_test_program winapi LABELS e2e)
  add_dependencies(ap_roundtrip_xvfb_test Brimmar Stelvon sim_RaZiza sim_VoAPAPI sim_VoWLAPI)
endif()

# What the desktop does to both programs' windows (moved, minimised, closed) with real input
# under a virtual X server and openbox (skipped without them).
if(TARGET Stelvon AND TARGET sim_VoAPAPI AND TARGET sim_VoWLAPI)
  vo_add_test(desktop_xvfb_test SOURCES tests/desktop_xvfb_test.cpp LIBS vo_test_program winapi LABELS e2e SHARDS 50)
  add_dependencies(desktop_xvfb_test Brimmar Stelvon sim_VoAPAPI sim_VoWLAPI)
  # It asks the window manager to show the desktop, as a desktop tool does, through the X
  # server: xcb comes with vo_test_program.
endif()

# Where the main window ends: a slow drag by its caption, the window manager's move back to a
# place the program gave it (both programs, real input under Xvfb and openbox).
if(TARGET Stelvon AND TARGET sim_VoAPAPI AND TARGET sim_VoWLAPI)
  vo_add_test(place_xvfb_test SOURCES tests/place_xvfb_test.cpp LIBS vo_test_program winapi LABELS e2e SHARDS 8)
  add_dependencies(place_xvfb_test Brimmar Stelvon sim_VoAPAPI sim_VoWLAPI)
endif()
# Brimmar's docked windows open inside a small screen (real input under Xvfb and openbox).
if(TARGET Brimmar AND TARGET sim_VoAPAPI)
  vo_add_test(ap_small_screen_xvfb_test SOURCES tests/small_screen_xvfb_test.cpp LIBS vo_test_program winapi LABELS e2e)
  add_dependencies(ap_small_screen_xvfb_test Brimmar sim_VoAPAPI)
endif()

# Brimmar's state file made a folder, unreadable or cut short while it runs, Stelvon's cut
# short: what it holds is stored anew with its next change (whole processes, real input under
# Xvfb and openbox).
if(TARGET Brimmar AND TARGET sim_VoAPAPI AND TARGET Stelvon AND TARGET sim_VoWLAPI)
  vo_add_test(ap_statefile_xvfb_test SOURCES tests/statefile_xvfb_test.cpp LIBS vo_test_program winapi LABELS e2e)
  add_dependencies(ap_statefile_xvfb_test Brimmar sim_VoAPAPI Stelvon sim_VoWLAPI)
endif()
