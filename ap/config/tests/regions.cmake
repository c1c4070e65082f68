# The country-region texts by band, model and 802.11h, the region limits and the 40 MHz
# partner channels.
vo_add_test(ap_config_regions_test SOURCES tests/regions_test.cpp LIBS vo_ap_config)
