// TFormAssociateList (global FormAssociateList): the stations associated with the access
// point, refreshed every 2 seconds while the window is shown: address, association
// identifier, power save and, on 802.11n adapters, the rate used towards each station.
#pragma once

#include <cstdint>
#include <string>

#include "ApFormBase.h"
#include "ApLib.h"
#include "HTTable.h"
#include "VoImage.h"
#include "vcl.h"

// The status text of an 802.11n station entry (its HTSetting word); the rate from table
// (GetHTRate) for the 802.11n modes.
std::string ApStationRateText(uint16_t htSetting, CHTTable& table);

class TFormAssociateList : public TFormBase {
 public:
  using ThisClass = TFormAssociateList;
  // Constructs the rate table and fills it once.
  explicit TFormAssociateList(TComponent* AOwner);

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void TimerUpdateList(TObject* Sender);
  void SysBtnCloseClick(TObject* Sender);
  void UpdateList();

  TVoImage* SysBtnClose;
  TListView* lvAssocList;
  TTimer* Timer_UpdateList;

  int32_t m_bUpdatingList = 0;
  CHTTable m_HTTable;
};

extern TFormAssociateList* FormAssociateList;
