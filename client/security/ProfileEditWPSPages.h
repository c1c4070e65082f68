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

  TLabel* lblWPSStatus;
  TProgressBar* ProgressBarWPS;
};

class TFrameProfileEditExtregWPSProfile : public TFrameProfileEditPage {
 public:
  using ThisClass = TFrameProfileEditExtregWPSProfile;
  explicit TFrameProfileEditExtregWPSProfile(TComponent* AOwner);
};
