// The profile editor's WPS pages: their controls.
#include "ProfileEditWPSPages.h"

#include "ProfileEditForm.h"

TFrameProfileEditWPS::TFrameProfileEditWPS(TComponent* AOwner) : TFrameProfileEditPage(AOwner, "FrameProfileEditWPS") {
  const CUISTR& t = ProfileEditTexts();
  lblSSIDText = MakeLabel("lblSSIDText", 24, 12, t.STR_SSID);
  cboxSSID = MakeCombo("cboxSSID", 170, 8, 200, csDropDownList);
  chBoxAutoSelect = MakeCheck("chBoxAutoSelect", 170, 34, 200, "Auto");
  rBtnPBC = MakeRadio("rBtnPBC", 24, 64, 170, "PBC");
  rBtnPBC->SetChecked(true);
  rBtnPIN = MakeRadio("rBtnPIN", 200, 64, 170, "PIN");
  chBoxExternalRegistrar = MakeCheck("chBoxExternalRegistrar", 24, 96, 340, "");
}

TFrameProfileEditWPSPin::TFrameProfileEditWPSPin(TComponent* AOwner)
    : TFrameProfileEditPage(AOwner, "FrameProfileEditWPSPin") {
  lblPinCodeText = MakeLabel("lblPinCodeText", 24, 12, "PIN");
  editPinCode = MakeEdit("editPinCode", 170, 8, 120);
  editPinCode->SetMaxLength(8);
}

TFrameProfileEditWPSProfile::TFrameProfileEditWPSProfile(TComponent* AOwner)
    : TFrameProfileEditPage(AOwner, "FrameProfileEditWPSProfile") {}

TFrameProfileEditWPSConnect::TFrameProfileEditWPSConnect(TComponent* AOwner)
    : TFrameProfileEditPage(AOwner, "FrameProfileEditWPSConnect") {
  lblWPSStatus = MakeLabel("lblWPSStatus", 24, 12, "");
  ProgressBarWPS = new TProgressBar(this);
  ProgressBarWPS->SetName("ProgressBarWPS");
  ProgressBarWPS->SetParent(this);
  ProgressBarWPS->SetBounds(24, 40, 346, 16);
}

TFrameProfileEditExtregWPSProfile::TFrameProfileEditExtregWPSProfile(TComponent* AOwner)
    : TFrameProfileEditPage(AOwner, "FrameProfileEditExtregWPSProfile") {}
