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
  // The driver's ad hoc mode (VOWL_QuerySTAConfig) into *pMode; the driver's result.
  int QueryAdhocMode(int32_t* pMode);
  // The ad hoc mode as last read.
  int32_t m_nAdhocMode = 0;
  // Shows a WPS EAP status (201 to 214).
  void OnWpsEapStatus(int nStatus);
};

extern TFormProfileEdit* FormProfileEdit;
