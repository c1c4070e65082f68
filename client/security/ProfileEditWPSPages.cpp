// The profile editor's WPS pages: their controls.
#include "ProfileEditWPSPages.h"

#include "ProfileEditForm.h"
#include "WpsEngine.h"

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
  ProgressBarWPS->SetVisible(false);
  const CUISTR& t = ProfileEditTexts();
  auto button = [this](const char* name, const std::string& text) {
    auto* b = new TButton(this);
    b->SetName(name);
    b->SetParent(this);
    b->SetBounds(24, 72, 120, 25);
    b->SetText(text);
    return b;
  };
  BtnPBC = button("BtnPBC", t.STR_START_PBC);
  BtnPIN = button("BtnPIN", t.STR_START_PIN);
  BtnFinish = button("BtnFinish", t.STR_FINISH);
  BtnPBC->OnClick = [this](TObject* s) { BtnPBCClick(s); };
  BtnPIN->OnClick = [this](TObject* s) { BtnPINClick(s); };
  BtnFinish->OnClick = [this](TObject* s) { BtnFinishClick(s); };
  BringToFront(BtnPBC);
}

void TFrameProfileEditWPSConnect::BringToFront(TButton* button) {
  for (TButton* b : {BtnPBC, BtnPIN, BtnFinish}) b->SetVisible(b == button);
}

void TFrameProfileEditWPSConnect::BtnPBCClick(TObject*) {
  if (FormProfileEdit) WpsStartPbc(*FormProfileEdit);
}

void TFrameProfileEditWPSConnect::BtnPINClick(TObject*) {
  if (FormProfileEdit) WpsStartPin(*FormProfileEdit);
}

void TFrameProfileEditWPSConnect::BtnFinishClick(TObject*) {
  if (!FormProfileEdit) return;
  FormProfileEdit->BtnProfileBack->SetEnabled(true);
  FormProfileEdit->BtnProfileNext->SetEnabled(true);
  FormProfileEdit->SysBtnCloseClick(this);
}

TFrameProfileEditExtregWPSProfile::TFrameProfileEditExtregWPSProfile(TComponent* AOwner)
    : TFrameProfileEditPage(AOwner, "FrameProfileEditExtregWPSProfile") {}
