# The WPS status table.
vo_add_test(client_wps_status_test SOURCES tests/wps_status_test.cpp LIBS vo_client_security)
