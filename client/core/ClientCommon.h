// The client's common functions that work on the driver wrapper (the others, shared with
// the access-point utility, are in VoCommon.h).
#pragma once

#include "VoCommon.h"
#include "VoWlLib.h"

// 0 when the chosen adapter's type code is 0, 1, 2 or 3, else 1.
int SupportsExtendedFeatures();

// Milliseconds a scan over the channels of the wireless mode takes: 150 per channel that
// VOWL_GetAvailableChannels reports (at most 64).
int32_t SetTimerForScanByChnList(int32_t wirelessMode);

// Worker threads (started with _beginthread(fn, 0, NULL)); each calls the driver library
// once, logs and ends.
void RenewIPAddrThread(void* unused);
void EnableDHCPThread(void* unused);
