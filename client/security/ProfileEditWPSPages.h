// The profile editor's WPS pages: the method page (access point, push button or PIN,
// enrollee or registrar), the PIN page, the registrar profile page, the connect page and
// the external-registrar profile page.
#pragma once

#include "ProfileEditPages.h"

class TFrameProfileEditWPS : public TFrameProfileEditPage {
 public:
  using ThisClass = TFrameProfileEditWPS;
  explicit TFrameProfileEditWPS(TComponent* AOwner);

  TLabel* lblSSIDText;
  TComboBox* cboxSSID;
  TCheckBox* chBoxAutoSelect;
  TRadioButton* rBtnPBC;
  TRadioButton* rBtnPIN;
  TCheckBox* chBoxExternalRegistrar;
};

class TFrameProfileEditWPSPin : public TFrameProfileEditPage {
 public:
  using ThisClass = TFrameProfileEditWPSPin;
  explicit TFrameProfileEditWPSPin(TComponent* AOwner);

  TLabel* lblPinCodeText;
  TEdit* editPinCode;
};

class TFrameProfileEditWPSProfile : public TFrameProfileEditPage {
 public:
  using ThisClass = TFrameProfileEditWPSProfile;
  explicit TFrameProfileEditWPSProfile(TComponent* AOwner);
};

class TFrameProfileEditWPSConnect : public TFrameProfileEditPage {
 public:
  using ThisClass = TFrameProfileEditWPSConnect;
  explicit TFrameProfileEditWPSConnect(TComponent* AOwner);

  TLabel* lblWPSStatus;   // the status field
  TProgressBar* ProgressBarWPS;
  // The start buttons and Finish share one place; the one the user can press is shown.
  TButton* BtnPBC;
  TButton* BtnPIN;
  TButton* BtnFinish;
  void BtnPBCClick(TObject* Sender);
  void BtnPINClick(TObject* Sender);
  void BtnFinishClick(TObject* Sender);
  // Shows this one of the three buttons.
  void BringToFront(TButton* button);
};

class TFrameProfileEditExtregWPSProfile : public TFrameProfileEditPage {
 public:
  using ThisClass = TFrameProfileEditExtregWPSProfile;
  explicit TFrameProfileEditExtregWPSProfile(TComponent* AOwner);
};
