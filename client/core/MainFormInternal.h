// Shared helpers of the TFormMain units (not for other windows).
#pragma once

#include "ResourceForm.h"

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
