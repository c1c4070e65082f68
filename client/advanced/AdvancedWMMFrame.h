// TFrameAdvancedWMM: the WMM page of the advanced-settings window.  WMM, its power save and
// the access categories that use power save; every change is applied at once, and a link
// encrypted with TKIP or AES is reconnected so that it takes effect.
#pragma once

#include "FrameBase.h"
#include "VoWlLib.h"
#include "vcl.h"

class TFrameAdvancedWMM : public TFrameBase {
 public:
  using ThisClass = TFrameAdvancedWMM;
  explicit TFrameAdvancedWMM(TComponent* AOwner);

  void OnEnterPage() override;
  bool OnLeavePage() override { return true; }
  void chBoxWMMClick(TObject* Sender);
  void chBoxPowerSaveEnableClick(TObject* Sender);
  void OnCheckAcBe(TObject* Sender);
  void OnCheckAcBk(TObject* Sender);
  void OnCheckAcVi(TObject* Sender);
  void OnCheckAcVo(TObject* Sender);
  void BtnApplyClick(TObject* Sender) {}
  // The four categories' power save to the driver, then the reconnect.
  void ApplyAccessCategories();
  // Reconnects a TKIP or AES link so that a WMM change takes effect.
  void ReconnectAfterWMMChange();

  TCheckBox* chBoxWMM;
  TPanel* panelWMMEnable;
  TCheckBox* chBoxPowerSaveEnable;
  TPanel* panelPowerSaveEnable;
  TCheckBox* chBoxAC_BK;
  TCheckBox* chBoxAC_BE;
  TCheckBox* chBoxAC_VI;
  TCheckBox* chBoxAC_VO;
  TButton* BtnApply;

 private:
  void EnablePowerSaveBoxes(bool enabled);
  // A click may run the other boxes' handlers (a box set from code clicks too).  A setting the
  // library refuses is told once, when the outermost handler ends; the page shows what the
  // library holds when it is entered again.
  void BeginChange() { ++m_nChanging; }
  void EndChange();
  bool Sent(int result);  // true when the library took the setting
  int m_nChanging = 0;
  bool m_bRefused = false;
};
