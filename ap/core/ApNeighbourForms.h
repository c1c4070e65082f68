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
#include "ApConfigAPForm.h"

class TFormAdvanced : public TFormBase {
 public:
  using ThisClass = TFormAdvanced;
  explicit TFormAdvanced(TComponent* AOwner);
  void FormCreate(TObject* Sender);
  AP_CONFIG_DATA* pApConfigData = nullptr;
  AP_CONFIG_EXTRA* pApConfigExtra = nullptr;
};

extern TFormAdvanced* FormAdvanced;
