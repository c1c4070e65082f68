// The WPS status codes: what each code of the driver's status poll and of its status
// callback does to the progress bar, which text it appends, and which action follows.
#pragma once

#include <cstdint>
#include <string>

#include "Uistr.h"

enum class WpsAction {
  None,
  NotUsed,            // stop the status timer (newer systems stop the run first), next try
  NextTry,            // the next-try rule
  NonceMismatch,      // PIN mode with a valid chosen item: the same or next access point again
  Failed,             // disconnect unless auto-select, then the next-try rule
  NextTryAfterStop,   // stop the run just before the next try
  Credentials,        // credentials received
  ExtregDone,         // the external registrar configured the station
  ExtregFailed,       // the external registrar's run failed
};

struct WpsStatusRow {
  int progress = -1;                       // -1: unchanged
  bool stopRoutine = false;                // progress 0 through StopWpsRoutine(1)
  std::string CUISTR::*text = nullptr;     // nullptr: the prefix alone
  WpsAction action = WpsAction::None;
};

// A poll code (the status word AND 0x0FFFFFFF); unlisted codes give the empty row.
WpsStatusRow WpsPollRow(uint32_t code);
// A callback code (its low 8 bits).
WpsStatusRow WpsCallbackRow(uint32_t code);
// The text a status word shows: the method's prefix and the row's text.
std::string WpsPollText(const CUISTR& t, uint32_t status);
