// The access-point windows that the entry point creates beside the main window: the
// configuration wizard and the advanced settings hold their shared record pointers and
// their backgrounds here; the windows' own pages and controls build on them.
#pragma once

#include "ApFormBase.h"
#include "ApLib.h"
#include "HTTable.h"
#include "vcl.h"
// The access-control and associated-station windows are in the configuration folder.
#include "ApAccessControlForm.h"
#include "ApAssociateListForm.h"
#include "ApAdvancedForm.h"
#include "ApConfigAPForm.h"

// Every window of the program, created once in its fixed order: the hidden window, the skin
// and text store, the adapter chooser, the main window, then the configuration wizard, the
// access-control and associated-station lists, About and the advanced settings.
void ApCreateWindows();
