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

