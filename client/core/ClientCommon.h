// The client's common functions that work on the driver wrapper (the others, shared with
// the access-point utility, are in VoCommon.h).
#pragma once

#include <initializer_list>

#include "VoCommon.h"
#include "VoWlLib.h"

// Messages the language file has no text for.
// The library refused to store a profile (the editor, an import).
inline constexpr const char* kProfileNotStored = "The profile could not be stored.";
// ... because the library's profile store has reached its size limit.
inline constexpr const char* kProfileStoreFull =
    "The profile could not be stored: the adapter's profile store is full. Delete a profile you no longer use "
    "and try again.";
// The library refused to make a stored profile the active one (the reason follows).
inline constexpr const char* kProfileNotActivated = "The profile could not be made the active one: ";
inline constexpr const char* kReasonNoProfile = "the adapter no longer holds it.";
inline constexpr const char* kReasonStoreFull = "the adapter's profile store is full.";
// ... because the library cannot read its stored settings now (it tries again at the next
// call): nothing was changed, and deleting a profile would not help.
inline constexpr const char* kReasonStoreUnread =
    "the adapter's stored settings cannot be read now; nothing was changed. Try again later.";
inline constexpr const char* kProfileStoreUnread =
    "The profile could not be stored: the adapter's stored settings cannot be read now; nothing was changed. "
    "Try again later.";
// The library refused to delete a stored profile: it stays (the reason follows).
inline constexpr const char* kProfileNotDeleted = "The profile was not deleted: ";
// The library refused the settings of a page: the page shows what is stored again.
inline constexpr const char* kSettingStoreUnread =
    "The adapter did not take the settings: its stored settings cannot be read now; nothing was changed. The page "
    "shows the stored settings again.";
inline constexpr const char* kReasonRefused = "the adapter refused it.";
// The library refused a setting: it was not stored.
inline constexpr const char* kSettingNotStored = "The adapter did not take the setting: it could not be stored.";
// The library refused a command.
inline constexpr const char* kCommandRefused = "The adapter refused the command.";
// The EAP configuration dialog was asked for a profile that the library does not store.
inline constexpr const char* kEapProfileMissing =
    "The EAP settings could not be made: no profile of this name is stored.";
// A WAPI certificate was taken but the certificate store could not be written.
inline constexpr const char* kCertNotStored = "The certificate could not be stored.";
// The library carried a command out but could not store what it changed.
inline constexpr const char* kDoneNotStored = "The adapter carried out the command but could not store the change.";

// 0 when the chosen adapter's type code is 0, 1, 2 or 3, else 1.
int SupportsExtendedFeatures();

// Milliseconds a scan over the channels of the wireless mode takes: 150 per channel that
// VOWL_GetAvailableChannels reports (at most 64).
int32_t SetTimerForScanByChnList(int32_t wirelessMode);

// The link-status record as every window asks for it: zero-filled, then filled by
// VOWL_QueryWLANStatus with the selector groups named (1 names, addresses and security,
// 2 signal readings, 4 frame counters; all five for the whole record; none for the state
// alone).
WLAN_STATUS QueryLinkStatus(std::initializer_list<int> selectors);

// The active profile's name as the driver library reports it (VOWL_ReadActiveProfileName)
// into a zeroed 128-byte buffer, always terminated; empty when no profile is active.
void ReadActiveProfileName(char (&name)[128]);

// Hands the CCX control word to the driver library (VOWL_SetCCXInfo) with the active
// profile's roaming flag: 0 when that profile is bound to a BSSID (it roams nowhere), 1 when
// it is not or no profile is active.
void SetCCXInfoForActiveProfile(const CCX2_CONTROL& ccx);

// Worker threads (started with _beginthread(fn, 0, NULL)); each calls the driver library
// once, logs and ends.
void RenewIPAddrThread(void* unused);
void EnableDHCPThread(void* unused);
