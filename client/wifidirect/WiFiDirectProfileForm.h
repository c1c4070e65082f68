// TFormWiFiDirectProfile (global FormWiFiDirectProfile): the Wi-Fi Direct profiles the
// driver library stores, the active one marked, its connection state refreshed every three
// seconds; a profile is activated (the driver applies it), deleted or opened in the settings
// wizard from here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FormBase.h"
#include "VoImage.h"
#include "VoWlLib.h"
#include "vcl.h"

// One row of the list, owned by the window.
struct _WIFIDIRECT_PROFILE_LIST_EX {
  int32_t nProfileStatus = -1;  // -1 not active, 1 active, 0 active with its connection up
  std::string strName;
  std::string strSSID;
};

class TFormWiFiDirectProfile : public TFormBase {
 public:
  using ThisClass = TFormWiFiDirectProfile;
  explicit TFormWiFiDirectProfile(TComponent* AOwner);
  // Tells the Wi-Fi Direct page that the window is gone.
  ~TFormWiFiDirectProfile() override;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void SysBtnCloseClick(TObject* Sender);
  void BtnProfileAddClick(TObject* Sender);
  void BtnProfileDeleteClick(TObject* Sender);
  void BtnProfileDetailClick(TObject* Sender);
  void BtnProfileActivateClick(TObject* Sender);
  void lvProfileListSelectItem(TObject* Sender, TListItem* Item, bool Selected);
  void TimerProfileTimer(TObject* Sender);

  // Rebuilds the rows and the list from the library.
  void ReloadProfileList();
  // Makes the row's profile the active one and has the driver apply it: 1 when applied,
  // 0 when the wizard or the Wi-Fi Direct page is missing or the profile cannot be read.
  int ActiveProfile(int row);
  // Marks the row (value 0: connection up, 1: not confirmed); every other row unmarked.
  void SetProfileStatusIcon(int row, int value);
  void InitializeVariablesAndStatus();

  TListView* lvProfileList;
  TImageList* ImageProfileList;
  TVoImage* BtnProfileAdd;
  TVoImage* BtnProfileDelete;
  TVoImage* BtnProfileDetail;
  TVoImage* BtnProfileActivate;
  TVoImage* SysBtnClose;
  TGroupBox* grpProfileInfo;
  TLabel* lblProfileNameText;
  TLabel* lblProfileName;
  TLabel* lblSSIDText;
  TLabel* lblSSID;
  TLabel* lblAuthenticationText;
  TLabel* lblAuthentication;
  TLabel* lblEncryptionText;
  TLabel* lblEncryption;
  TTimer* TimerProfile;

  std::vector<std::unique_ptr<_WIFIDIRECT_PROFILE_LIST_EX>> m_pProfileList;
  std::string m_strActiveProfile;
  int32_t m_nSelectedProfileIndex = -1;
  BOOL m_bActiveProfile = 1;

 private:
  // The row a command acts on: the selected one (row 0 when the list has one item); -1
  // (after the no-selection message) when nothing is selected.
  int CommandRow();
  bool RightsRefused() const;
};

extern TFormWiFiDirectProfile* FormWiFiDirectProfile;
