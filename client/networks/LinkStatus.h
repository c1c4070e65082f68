// The link-status record as every networks window asks for it: zero-filled, then filled by
// VOWL_QueryWLANStatus with the selector groups named (1 names, addresses and security,
// 2 signal readings, 4 frame counters; all five for the whole record).
#pragma once

#include <initializer_list>

#include "VoWlLib.h"

WLAN_STATUS QueryLinkStatus(std::initializer_list<int> selectors);
