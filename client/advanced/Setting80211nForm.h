// TForm80211nSetting (global Form80211nSetting): the engineering window of the 802.11n
// settings.  Its main page sets the aggregation and block-ack capability, the
// acknowledgement policy per access category and the 20/40 MHz coexistence test mode, and
// shows the block-ack sessions the adapter holds; two further pages add and delete a
// block-ack session by hand.  Captions are fixed English texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FormBase.h"
#include "VoImage.h"
#include "VoWlLib.h"
#include "vcl.h"

// A row of the originator or recipient table: the peer's MAC text and one text per TID.
struct _ORIGINATOR_LIST {
  std::string mac;
  std::string tid[8];
};
using _RECIPIENT_LIST = _ORIGINATOR_LIST;

// One peer of the block-ack pages' lists: its MAC text.
struct _AVAIL_BSSID_LIST {
  std::string mac;
};

// The capability word as stored, and back (the A-MSDU size bit only with A-MSDU on).
uint32_t PackBACapBits(const BA_CAPABILITY& c);

class TFrame80211nSetting : public TFrameBase {
 public:
  using ThisClass = TFrame80211nSetting;
  explicit TFrame80211nSetting(TComponent* AOwner);
  ~TFrame80211nSetting() override;
  void OnEnterPage() override;
  bool OnLeavePage() override;

  void OnApply(TObject* Sender);
  void OnCheckEnableAmsdu(TObject* Sender);
  void OnCheckEnableBA(TObject* Sender);
  void OnCheckEnableAckPolicy(TObject* Sender);
  void OnCbnSelchangeComboCoex(TObject* Sender);
  void TimerQueryBATableTimer(TObject* Sender);
  void btnAddOrigiClick(TObject* Sender);
  void btnAddRecipClick(TObject* Sender);
  void btnDeleteOrigiClick(TObject* Sender);
  void btnDeleteRecipClick(TObject* Sender);
  void btnDeleteAllOrigiClick(TObject* Sender);
  void btnDeleteAllRecipClick(TObject* Sender);

  void LoadBACap();
  void LoadAckPolicy();
  void ApplyBACap();
  void StoreBACap();
  void UpdateControlStates();
  void SendCoexMode();
  // The capability the controls describe.
  BA_CAPABILITY CapabilityFromControls() const;

  TPanel* panelAMSDU;
  TCheckBox* chBoxAMSDU;
  TRadioButton* rBtnMax3839;
  TRadioButton* rBtnMax7935;
  TPanel* panelMPDU;
  TCheckBox* chBoxMPDU;
  TRadioButton* rBtnManual;
  TRadioButton* rBtnAuto;
  TLabel* lblMpduDensity;
  TComboBox* cBoxMpduDensity;
  TGroupBox* grpBoxSMPSMode;
  TRadioButton* rBtnSMEnable;
  TRadioButton* rBtnStaticSMPS;
  TRadioButton* rBtnDynamicSMPS;
  TGroupBox* grpBoxAckPolicy;
  TCheckBox* chBoxACBE;
  TCheckBox* chBoxACBK;
  TCheckBox* chBoxACVI;
  TCheckBox* chBoxACVO;
  TButton* btnApply;
  TLabel* lblTGnWiFi;
  TComboBox* cBoxTGnWiFi;
  TGroupBox* grpBoxOriginator;
  TListView* lvOriginatorList;
  TButton* btnAddOrigi;
  TButton* btnDeleteOrigi;
  TButton* btnDeleteAllOrigi;
  TGroupBox* grpBoxRecipient;
  TListView* lvRecipientList;
  TButton* btnAddRecip;
  TButton* btnDeleteRecip;
  TButton* btnDeleteAllRecip;
  TTimer* TimerQueryBATable;

  std::vector<_ORIGINATOR_LIST*> m_OriginatorList;
  std::vector<_RECIPIENT_LIST*> m_RecipientList;
  UCHAR m_WindowLimit1 = 32;
  UCHAR m_WindowLimit2 = 32;

 private:
  void OpenDeletePage(bool originator, bool allTids);
};

// The add page: a session with a chosen peer, TID and window size, as originator or recipient.
class TFrameAddBlockAck : public TFrameBase {
 public:
  using ThisClass = TFrameAddBlockAck;
  explicit TFrameAddBlockAck(TComponent* AOwner);
  ~TFrameAddBlockAck() override;
  void OnEnterPage() override;
  bool OnLeavePage() override;
  void btnOKClick(TObject* Sender);
  void btnCancelClick(TObject* Sender);
  void UpdateAvailBssidList();

  TLabel* lblTID;
  TComboBox* cBoxTID;
  TLabel* lblLimitBAWindowSize;
  TEdit* editLimitBAWindowSize;
  TLabel* lblAvailBssidList;
  TListView* lvAvailBssidList;
  TButton* btnOK;
  TButton* btnCancel;

  std::vector<_AVAIL_BSSID_LIST*> m_BssidList;
  int m_bOriginator = 1;
};

// The delete page: the session of a chosen peer and TID (or all of its TIDs).
class TFrameDeleteBlockAck : public TFrameBase {
 public:
  using ThisClass = TFrameDeleteBlockAck;
  explicit TFrameDeleteBlockAck(TComponent* AOwner);
  ~TFrameDeleteBlockAck() override;
  void OnEnterPage() override;
  bool OnLeavePage() override;
  void btnOKClick(TObject* Sender);
  void btnCancelClick(TObject* Sender);
  void UpdateAvailBssidList();

  TComboBox* cBoxTID;
  TLabel* lblTID;
  TListView* lvAvailBssidList;
  TLabel* lblAvailBssidList;
  TButton* BtnOK;
  TButton* BtnCancel;

  std::vector<_AVAIL_BSSID_LIST*> m_BssidList;
  int m_bOriginator = 1;
  int m_bAllTID = 0;
  int m_bSelectTID = 1;
};

class TForm80211nSetting : public TFormBase {
 public:
  using ThisClass = TForm80211nSetting;
  explicit TForm80211nSetting(TComponent* AOwner);
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void SysBtnCloseClick(TObject* Sender);
  // A MAC text with dashes to six bytes: every "-" removed, then six hexadecimal pairs.
  static void MacTextToBytes(const std::string& text, UCHAR* mac6);

  TVoImage* SysBtnClose;
  TFrameAddBlockAck* FrameAddBlockAck;
  TFrameDeleteBlockAck* FrameDeleteBlockAck;
  TFrame80211nSetting* Frame80211nSetting;
};

extern TForm80211nSetting* Form80211nSetting;
