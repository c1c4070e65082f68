// Shared helpers of the TFormMain units (not for other windows).
#pragma once

#include <string>
#include <vector>

#include "ResourceForm.h"
#include "VoWlLib.h"

class TFormMain;

// The text table, or an empty one when the resource store could not be created.
const CUISTR& MainTexts();

// The window the driver callback records its events for.  Attach before the first
// adapter selection; detach before the library is de-initialised and before the window
// goes away.  A callback still running after the detach no longer touches the window.
void MainCallbackAttach(TFormMain* form);
void MainCallbackDetach(TFormMain* form);

// Copies a text into a fixed field: at most size - 1 bytes, zero-filled after the text.
void MainCopyText(char* dest, size_t size, const char* src);
// The same stored profile: its name and its network.
bool SameProfileRecord(const WLANPROFILE& a, const WLANPROFILE& b);

// One field of the mode switcher's command line: its text and whether it stands in quotes.
struct RaZizaField {
  std::string value;
  bool quoted;
};
// Builds "RaZiza.exe" followed by the fields and starts it minimized, without a shell; with
// logCommand the line is logged first.  False (nothing started) when a field would change how
// the line splits into arguments, or when the start failed.
bool StartRaZiza(const std::vector<RaZizaField>& fields, bool logCommand);
