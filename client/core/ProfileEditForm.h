// TFormProfileEdit (global FormProfileEdit), created hidden by the entry point.
#pragma once

#include <cstdint>
#include <string>

#include "FormBase.h"
#include "VoWlLib.h"
#include "vcl.h"

class TFormProfileEdit : public TFormBase {
 public:
  using ThisClass = TFormProfileEdit;
  explicit TFormProfileEdit(TComponent* AOwner);
  // The connected access point's address.
  UCHAR m_ConnectedBssid[6]{};
  void SysBtnCloseClick(TObject* Sender);
  // Shows a WPS EAP status (201 to 214).
  void OnWpsEapStatus(int nStatus);
};

extern TFormProfileEdit* FormProfileEdit;
