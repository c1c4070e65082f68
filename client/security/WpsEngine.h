// The profile editor's WPS engine: the records handed to the driver, the push-button and
// PIN starts as enrollee, the status poll, the dropping of credentials WPS 2.0 does not
// accept, and the storing of received credentials as profiles.
#pragma once

#include <cstdint>

#include "VoWLAPI.h"

class TFormProfileEdit;

// The PIN field of a mode record: 5 to 8 digits as eight digits with leading zeros, any
// other PIN as FF FF FF FF and four digits.
void WpsEncodePin(WPS_MODE& mode, uint32_t pin);
// Drops the credentials WPS 2.0 does not accept (only open without encryption, or WPA2-PSK
// and WPA/WPA2-PSK with AES or TKIP-AES survive); the survivors move down.  The count is
// clamped to 8 first.  Returns the number dropped.
int WpsDropWps1Credentials(WPS_PROFILE& profile);

// The maps from WPS authentication and encryption values to the editor's numbers, in
// three columns: received credentials being saved (other values leave the number as it
// was), a registrar's credential shown on the pages, and the registrar profile page's
// choice.
enum class WpsMapColumn { Save, Detail, Registrar };
int32_t WpsAuthToEditor(ULONG auth, WpsMapColumn column, int32_t unchanged);
int32_t WpsEncrToEditor(ULONG encr, WpsMapColumn column, int32_t unchanged);

// Engine steps of the editor.
void WpsStoreRecords(TFormProfileEdit& e);
void WpsSetProgress(TFormProfileEdit& e, int percent);
void WpsStartRoutine(TFormProfileEdit& e);
void WpsStopRoutine(TFormProfileEdit& e, bool hide);
void WpsStartPbc(TFormProfileEdit& e);
void WpsStartPin(TFormProfileEdit& e);
// The client as external registrar: configures a station through the chosen access point
// with credential 0 (a stored profile).  Refused with the UUID message when the access
// point is no longer in the scan list or sends no UUID.
void WpsStartExternalRegistrar(TFormProfileEdit& e);
// One status poll (the status timer's tick).
void WpsPoll(TFormProfileEdit& e);
// The run ends: back to the stored active profile.
void WpsDisconnect(TFormProfileEdit& e);
// The driver's status callback codes 201 to 214 (external registrar).
void WpsEapStatus(TFormProfileEdit& e, int code);
// The two-minute limit of an auto-select PIN run, and its 5 s no-link check.
void WpsTwoMinutesOver(TFormProfileEdit& e);
void WpsNoLinkCheck(TFormProfileEdit& e);
// The hardware button poll (every second for the program's life), and the push-button run
// it starts: the driver runs the exchange itself, no mode record is sent.
void WpsHardwareButtonPoll(TFormProfileEdit& e);
void WpsHwPbcConnect(TFormProfileEdit& e);
// Stores each credential of the last run as a profile, makes the last one current and
// closes the editor.  runHoldsLink: an enrollee's run delivered them and holds the link
// (whatever its stored flag says); when nothing is stored the run is ended and the link goes
// back to the active profile.
void WpsSaveProfiles(TFormProfileEdit& e, bool runHoldsLink = false);
