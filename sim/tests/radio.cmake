# The radio setting, region limits, the BSSID list flush, the native WLAN service's connect
# and the one-at-a-time Wi-Fi Direct events.
vo_add_test(sim_radio_test SOURCES radio_test.cpp LIBS sim_VoWLAPI vosim_world_headers)
