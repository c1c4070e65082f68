// The windows that the entry point creates besides the main window, in the form they have
// so far: their members and the handlers other windows reach, with the least behaviour.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ASManagementForm.h"
#include "AboutForm.h"
#include "AdvancedForm.h"
#include "ExtendedAPForm.h"
#include "ExtendedAPIdPwdForm.h"
#include "HiddenSsidForm.h"
#include "HideForm.h"
#include "LinkInfoForm.h"
#include "MFPTestForm.h"
#include "MainForm.h"
#include "ProfileForm.h"
#include "Setting80211nForm.h"
#include "SiteSurveyForm.h"
#include "WiFiDirectMediaSharingForm.h"
#include "WiFiDirectProfileForm.h"
#include "WiFiDirectSettingForm.h"

TFormHide* FormHide = nullptr;
TFormWiFiDirectSetting* FormWiFiDirectSetting = nullptr;
TFormAdvanced* FormAdvanced = nullptr;
TFormProfile* FormProfile = nullptr;
TFormHiddenSsid* FormHiddenSsid = nullptr;
TFormExtendedAP* FormExtendedAP = nullptr;
TFormExtendedAPIdPwd* FormExtendedAPIdPwd = nullptr;
TFormASManagement* FormASManagement = nullptr;
TFormMFPTest* FormMFPTest = nullptr;
TForm80211nSetting* Form80211nSetting = nullptr;
TFormWiFiDirectProfile* FormWiFiDirectProfile = nullptr;
TFormWiFiDirectMediaSharing* FormWiFiDirectMediaSharing = nullptr;

namespace {

TTimer* NewTimer(TComponent* owner, const char* name, unsigned interval) {
  auto* t = new TTimer(owner);
  t->SetName(name);
  t->SetEnabled(false);
  t->SetInterval(interval);
  return t;
}

}  // namespace

// ---------------------------------------------------------------------------------------
TFormHide::TFormHide(TComponent* AOwner) : TForm(AOwner) {
  SetText("Corvane WLAN Utility");
  SetClientWidth(312);
  SetClientHeight(216);
  GetFont()->SetName("Tahoma");
  GetFont()->SetSize(8);
  SetVisible(false);
}

TFormWiFiDirectSetting::TFormWiFiDirectSetting(TComponent* AOwner) : TFormBase(AOwner) {}

// ---------------------------------------------------------------------------------------
TFrameAdvancedWireless::TFrameAdvancedWireless(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameAdvancedWireless");
}

TFrameAdvancedWiFiDirect::TFrameAdvancedWiFiDirect(TComponent* AOwner) : TFrameBase(AOwner) {
  SetName("FrameAdvancedWiFiDirect");
  TimerShowProgressBar = NewTimer(this, "TimerShowProgressBar", 1000);
  ImgWiFiDirectOff = new TImage(this);
  ImgWiFiDirectOff->SetName("ImgWiFiDirectOff");
  ImgWiFiDirectOff->SetParent(this);
  ImgWiFiDirectOn = new TImage(this);
  ImgWiFiDirectOn->SetName("ImgWiFiDirectOn");
  ImgWiFiDirectOn->SetParent(this);
  lblHintToEnable = new TLabel(this);
  lblHintToEnable->SetName("lblHintToEnable");
  lblHintToEnable->SetParent(this);
}

void TFrameAdvancedWiFiDirect::EnableOrDisableWiFiDirect(BOOL bWiFiDirect, BOOL bReadWiFiDirectFlag,
                                                         BOOL bPopDeviceName, BOOL bWriteWiFiDirectFlag) {
  DebugPrint(3, "[Stelvon] --> TFrameAdvancedWiFiDirect::EnableOrDisableWiFiDirect(%d, %d, %d, %d)\n", bWiFiDirect,
             bReadWiFiDirectFlag, bPopDeviceName, bWriteWiFiDirectFlag);
  if (bWiFiDirect) return;
  if (!bReadWiFiDirectFlag) {
    TimerShowProgressBar->SetEnabled(false);
    if (bWriteWiFiDirectFlag) VOWLAPI.VOWL_WriteWifiDirectFlag(FALSE);
    InitializeVariablesAndStatus(0);
  }
}

void TFrameAdvancedWiFiDirect::InitializeVariablesAndStatus(int32_t) { m_ulMyRule = 0; }

void TFrameAdvancedWiFiDirect::StartWiFiDirectProgress(BOOL bStart, int32_t) {
  if (!bStart) TimerShowProgressBar->SetEnabled(false);
}

void TFrameAdvancedWiFiDirect::GetWiFiDirectWpseStatus() {}

TFormAdvanced::TFormAdvanced(TComponent* AOwner) : TFormBase(AOwner) {
  FrameAdvancedWireless = new TFrameAdvancedWireless(this);
  FrameAdvancedWireless->SetParent(this);
  FrameAdvancedWiFiDirect = new TFrameAdvancedWiFiDirect(this);
  FrameAdvancedWiFiDirect->SetParent(this);
  TabBtnWiFiDirect = new TVoImage(this);
  TabBtnWiFiDirect->SetName("TabBtnWiFiDirect");
  TabBtnWiFiDirect->SetParent(this);
  TabBtnWMM = new TVoImage(this);
  TabBtnWMM->SetName("TabBtnWMM");
  TabBtnWMM->SetParent(this);
  TabBtnCCX = new TVoImage(this);
  TabBtnCCX->SetName("TabBtnCCX");
  TabBtnCCX->SetParent(this);
  TimerCheckWiFiDirect = NewTimer(this, "TimerCheckWiFiDirect", 1000);
  AddMessageHandler(MSG_WIFIDIRECT_EVENET, [this](TMessage&) { FrameAdvancedWiFiDirect->GetWiFiDirectWpseStatus(); });
}

void TFormAdvanced::SysBtnCloseClick(TObject* Sender) {
  TimerCheckWiFiDirect->SetEnabled(false);
  if (FormMFPTest) FormMFPTest->SysBtnCloseClick(Sender);
  if (Form80211nSetting) Form80211nSetting->SysBtnCloseClick(Sender);
  Close();
}

// ---------------------------------------------------------------------------------------
TFormProfile::TFormProfile(TComponent* AOwner) : TFormBase(AOwner) {
  BtnProfileWPS = new TVoImage(this);
  BtnProfileWPS->SetName("BtnProfileWPS");
  BtnProfileWPS->SetParent(this);
  TimerProfile = NewTimer(this, "TimerProfile", 1000);
}

void TFormProfile::SysBtnCloseClick(TObject*) {
  TimerProfile->SetEnabled(false);
  Close();
}

void TFormProfile::RefreshProfileList() {}

namespace {
// The windows the profile editor keeps from changing while it is open.
std::vector<TForm*> EditorBlockedForms() {
  return {FormSiteSurvey, FormAdvanced, FormProfile, FormMain, FormExtendedAP, FormAbout, FormLinkInfo,
          FormMFPTest,    Form80211nSetting};
}
}  // namespace

void TFormProfile::DisableOtherForms() {
  for (TForm* f : EditorBlockedForms())
    if (f && f->GetEnabled()) f->SetEnabled(false);
}

void TFormProfile::EnableOtherForms() {
  for (TForm* f : EditorBlockedForms())
    if (f && !f->GetEnabled()) f->SetEnabled(true);
}

void TFormProfile::SetOidFromReg(BOOL bSetAdvance) {
  DebugPrint(3, "[Stelvon] --> TFormProfile::SetOidFromReg(%d)\n", bSetAdvance);
}

// ---------------------------------------------------------------------------------------
TFormHiddenSsid::TFormHiddenSsid(TComponent* AOwner) : TForm(AOwner) { SetVisible(false); }

// ---------------------------------------------------------------------------------------

TFormExtendedAP::TFormExtendedAP(TComponent* AOwner) : TFormBase(AOwner) {}
void TFormExtendedAP::SysBtnCloseClick(TObject*) { Hide(); }

TFormExtendedAPIdPwd::TFormExtendedAPIdPwd(TComponent* AOwner) : TForm(AOwner) { SetVisible(false); }
void TFormExtendedAPIdPwd::SetExtAPConfig(_EXTAP_CONFIG config) { m_ExtAPConfig = config; }

TFormASManagement::TFormASManagement(TComponent* AOwner) : TForm(AOwner) { SetVisible(false); }

TFormMFPTest::TFormMFPTest(TComponent* AOwner) : TFormBase(AOwner) {}
void TFormMFPTest::SysBtnCloseClick(TObject*) { Close(); }

TForm80211nSetting::TForm80211nSetting(TComponent* AOwner) : TFormBase(AOwner) {}
void TForm80211nSetting::SysBtnCloseClick(TObject*) { Close(); }

TFormWiFiDirectProfile::TFormWiFiDirectProfile(TComponent* AOwner) : TFormBase(AOwner) {}
TFormWiFiDirectMediaSharing::TFormWiFiDirectMediaSharing(TComponent* AOwner) : TFormBase(AOwner) {}
