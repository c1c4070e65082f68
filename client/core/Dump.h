// Level-4 dumps of the driver records: one DebugPrint line per field, the field named.
//
// Passwords, keys, PINs and pass phrases are never printed: their line shows
// "<hidden, N bytes>" with the number of significant bytes.  Lengths read from a record
// are clamped to the field they describe, and texts are printed only within their field
// (a text without terminator ends at the field's end).  Nothing is formatted unless the
// trace level admits level 4.
#pragma once

#include "VoWLAPI.h"

void DumpWlanProfile(const WLANPROFILE* profile);
void DumpCCX2Ctrl(const CCX2_CONTROL* ccx);
void DumpAdvanceCfg(const ADVANCE_CONFIG_DATA* cfg);
void DumpAdvanceOID(const ADVANCE_OID* oid);
void DumpWPSMode(const WPS_MODE* mode);
void DumpOneWPSProfile(const WPS_CREDENTIAL* credential);
void DumpWPSProfile(const WPS_PROFILE* profile);
