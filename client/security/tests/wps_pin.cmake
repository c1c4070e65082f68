# WPS PIN rules: checksum, lengths by WPS version, generated PINs and registrar keys.
vo_add_test(client_wps_pin_test SOURCES tests/wps_pin_test.cpp LIBS vo_client_security)
