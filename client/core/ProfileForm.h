// TFormProfile (global FormProfile), created hidden by the entry point: the profile list
// window.  It lists the profiles the driver library stores (read again at every refresh),
// shows the details of the selected one, marks the active profile and its connection state,
// and offers Add, Edit, Delete, Activate, Import, Export and WPS.  Activation queues the
// stored active profile on the main window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FormBase.h"
#include "MainForm.h"
#include "VoImage.h"
#include "VoWlLib.h"
#include "vcl.h"

// One stored profile as the list shows it.
struct _PROFILE_LIST_EX {
  // 0 active and connected, 1 active and not confirmed, -1 not the active profile.
  int32_t nStatus = -1;
  std::string strName;
  std::string strID;
  std::string strSSID;
  int32_t bSecured = 0;
  int32_t nNetworkType = 1;
};

// Pictures of the profile list by index.
enum ProfileListIcon : int {
  ProfileIconConnected = 0,
  ProfileIconNotConnected = 1,
  ProfileIconSecured = 2,
  ProfileIconAdhoc = 5,
  ProfileIconInfrastructure = 6,
};

// The single-sign-on setting record's layout (byte offsets of the library).
constexpr size_t SSO_OFFSET_USE = 4;
constexpr size_t SSO_OFFSET_MODULE = 140;
constexpr size_t SSO_OFFSET_DRIVER_DESC = 268;
constexpr size_t SSO_OFFSET_PROFILE = 524;

class TFormProfile : public TFormBase {
 public:
  using ThisClass = TFormProfile;
  explicit TFormProfile(TComponent* AOwner);
  ~TFormProfile() override;

  // Components.
  TVoImage* SysBtnClose;
  TVoImage* BtnProfileAdd;
  TVoImage* BtnProfileDelete;
  TVoImage* BtnProfileEdit;
  TVoImage* BtnProfileImport;
  TVoImage* BtnProfileExport;
  TVoImage* BtnProfileWPS;
  TVoImage* BtnProfileActivate;
  TListView* lvProfileList;
  TGroupBox* grpProfileInfo;
  TLabel* lblProfileNameText;
  TLabel* lblSSIDText;
  TLabel* lblAuthenticationText;
  TLabel* lblEncryptionText;
  TLabel* lblProfileName;
  TLabel* lblSSID;
  TLabel* lblAuthentication;
  TLabel* lblEncryption;
  // Says when the stored profiles cannot be read now (empty otherwise).
  TLabel* lblStoreState;
  TTimer* TimerProfile;
  TSaveDialog* SaveDialog;
  TOpenDialog* OpenDialog;
  TImageList* ImageProfileList;

  // Handlers.
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  // Disables TimerProfile and closes the window.
  void SysBtnCloseClick(TObject* Sender);
  void BtnProfileAddClick(TObject* Sender);
  void BtnProfileEditClick(TObject* Sender);
  void BtnProfileDeleteClick(TObject* Sender);
  void BtnProfileActivateClick(TObject* Sender);
  void BtnProfileImportClick(TObject* Sender);
  void BtnProfileExportClick(TObject* Sender);
  void BtnProfileWPSClick(TObject* Sender);
  void TimerProfileTimer(TObject* Sender);
  void lvProfileListSelectItem(TObject* Sender, TListItem* Item, bool Selected);

  // Re-reads the active name and the stored profiles and rebuilds the items, the rows, the
  // selection and the button states.
  void RefreshProfileList();
  // The identifier and the name a new profile gets.
  void MakeDefaultProfileID(std::string& id);
  void MakeDefaultProfileName(std::string& name);
  // Disable (enable) the windows that must not change while the profile editor is open:
  // site survey, advanced settings, profiles, main window, extended AP, about, link
  // information, management-frame-protection test and 802.11n settings, each when it exists
  // and its state differs.
  void DisableOtherForms();
  void EnableOtherForms();
  // Makes the profile of row index the current one and queues it; 1.
  int ActiveProfile(int index);
  // Reads the library's active profile and queues it on the main window (nothing while
  // Wi-Fi Direct holds the adapter).  bSetAdvance is kept for the callers; the record's
  // advanced mark stays 0.
  void SetOidFromReg(BOOL bSetAdvance);
  // Writes the single-sign-on settings of the profile named name (older systems).
  void ApplySingleSignOn(const std::string& name);

  // The stored profiles as the library lists them (read twice: count, then records; the
  // smaller of the room and the count returned is used; one retry when the list grew).
  // *unread (when given) tells that the library cannot read its stored settings now.
  std::vector<WLANPROFILE> ReadStoredProfiles(bool* unread = nullptr);
  // Sets the status of the item at index (others -1) and its row's picture.
  void MarkActiveItem(int index, int state);

  std::vector<std::unique_ptr<_PROFILE_LIST_EX>> m_pProfileList;
  std::string m_strProfile;
  int32_t m_bActiveProfile = 1;
  int32_t m_bConnectedWithoutProfile = 0;
  // 1 while the profile editor was opened by the WPS button.
  int32_t m_bStartWPS = 0;
  // Display texts by the library's network type, authentication and encryption values.
  std::vector<std::string> m_NetworkTypeText, m_AuthText, m_EncryText;
  // The record SetOidFromReg fills and queues, and its action.
  WLANPROFILE* m_pProfileBuffer = nullptr;
  ACTION_ITEM m_actionProfile{};

 private:
  // The item of the selected row (the only row when there is one); with no selection the
  // message box says so.  Null when there is none.
  _PROFILE_LIST_EX* SelectedItem(int& index);
  void SetButtons(bool hasProfiles);
  bool RightsRefused() const;
  void ClearDetails();
};

extern TFormProfile* FormProfile;

// The authentication text of the list's details: cut to 16 characters and ".." while the
// library reports an active profile.
std::string ProfileAuthCaption(const std::string& text, bool activeProfile);
// strtoul in base 10 as the default names read it: leading blanks and a sign accepted,
// no digits 0, beyond 32 bits 4294967295.
uint32_t ProfileNameNumber(const char* text);
