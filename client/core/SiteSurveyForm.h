// TFormSiteSurvey (global FormSiteSurvey), created hidden by the entry point.
#pragma once

#include <cstdint>
#include <string>

#include "FormBase.h"
#include "MainForm.h"
#include "VoWlLib.h"
#include "vcl.h"

class TFormSiteSurvey : public TFormBase {
 public:
  using ThisClass = TFormSiteSurvey;
  explicit TFormSiteSurvey(TComponent* AOwner);
  int32_t m_bRescan = 0;
  TTimer* TimerReScanOn;
  ACTION_ITEM m_ActionItem{};
  // The BSSID list: a 32-bit entry count followed by the entries.
  BYTE* m_pBssidList = nullptr;
  static constexpr size_t BssidListSize = 65536;
  void BtnSiteSurveyRescanClick(TObject* Sender);
  void ForceUpdateBssidList();
  void ClearApList();
  void LoadProfile();
  // Disables TimerReScanOn and closes the window.
  void SysBtnCloseClick(TObject* Sender);
  ~TFormSiteSurvey() override;
};

extern TFormSiteSurvey* FormSiteSurvey;

// The scan is complete (set by the scan-finished callback, cleared by the scan-failure
// handler).
extern volatile int32_t m_bSurveyComplete;
// The site survey's scan-finished callback.
void FuncScanFinished();
