// The access-point windows that the entry point creates beside the main window: the
// configuration wizard, the access-control list, the associated-station list and the
// advanced settings.  Here they hold their shared record pointers, their backgrounds and
// (the station list) the rate table; the windows' own pages and controls build on them.
#pragma once

#include "ApFormBase.h"
#include "ApLib.h"
#include "HTTable.h"
#include "vcl.h"

class TFormConfigAP : public TFormBase {
 public:
  using ThisClass = TFormConfigAP;
  explicit TFormConfigAP(TComponent* AOwner);
  void FormCreate(TObject* Sender);
  AP_WLAN_STATUS* pApWlanStatus = nullptr;
  AP_CONFIG_EXTRA* pApConfigExtra = nullptr;
  AP_CONFIG_DATA* pApConfigData = nullptr;
};

class TFormAccessControl : public TFormBase {
 public:
  using ThisClass = TFormAccessControl;
  explicit TFormAccessControl(TComponent* AOwner);
  void FormCreate(TObject* Sender);
  AP_CONFIG_DATA* pApConfigData = nullptr;
  AP_CONFIG_EXTRA* pApConfigExtra = nullptr;
};

class TFormAssociateList : public TFormBase {
 public:
  using ThisClass = TFormAssociateList;
  // Constructs the rate table and fills it once.
  explicit TFormAssociateList(TComponent* AOwner);
  void FormCreate(TObject* Sender);
  CHTTable m_HTTable;
};

class TFormAdvanced : public TFormBase {
 public:
  using ThisClass = TFormAdvanced;
  explicit TFormAdvanced(TComponent* AOwner);
  void FormCreate(TObject* Sender);
  AP_CONFIG_DATA* pApConfigData = nullptr;
  AP_CONFIG_EXTRA* pApConfigExtra = nullptr;
};

extern TFormConfigAP* FormConfigAP;
extern TFormAccessControl* FormAccessControl;
extern TFormAssociateList* FormAssociateList;
extern TFormAdvanced* FormAdvanced;
