// TFormAdvanced: the tab strip, page switching, the Wi-Fi Direct tab's timer, closing and
// the Wi-Fi Direct event message.
#include "AdvancedForm.h"

#include <string>

#include "ClientCommon.h"
#include "MainFormInternal.h"
#include "MFPTestForm.h"
#include "PageControls.h"
#include "ResourceForm.h"
#include "Setting80211nForm.h"
#include "VoDebug.h"

// Global pointer to the advanced window. The destructor clears it only while it still points at
// that instance, so other code can test it for null.
TFormAdvanced* FormAdvanced = nullptr;

// Every control is built in code. Handlers are bound through lambdas that capture this. Controls
// and the timer are created with this as owner.
TFormAdvanced::TFormAdvanced(TComponent* AOwner) : TFormBase(AOwner) {
  SetText("Advanced");
  SetClientHeight(380);

  SysBtnClose = NewVoPushButton(this, this, "SysBtnClose", 373, 16, 15, 15);
  CloseControl = SysBtnClose;  // the desktop's close runs the window's own
  SysBtnClose->OnClick = [this](TObject* s) { SysBtnCloseClick(s); };

  // The left positions given here (8, 34, 63, …) are only where the tabs start. FormShow repacks
  // the visible tabs from m_TabSlots[0].nLeft through ArrangeTabButton.
  TabBtnWireless = NewTabButton(this, "TabBtnWireless", 8, [this](TObject* s) { TabBtnWirelessClick(s); });
  TabBtnCertCenter = NewTabButton(this, "TabBtnCertCenter", 34, [this](TObject* s) { TabBtnCertCenterClick(s); });
  TabBtnCertCenter->SetCursor(crDefault);
  TabBtnCCX = NewTabButton(this, "TabBtnCCX", 63, [this](TObject* s) { TabBtnCCXClick(s); });
  TabBtnWMM = NewTabButton(this, "TabBtnWMM", 93, [this](TObject* s) { TabBtnWMMClick(s); });
  TabBtnTest = NewTabButton(this, "TabBtnTest", 123, [this](TObject* s) { TabBtnTestClick(s); });
  TabBtnWiFiDirect = NewTabButton(this, "TabBtnWiFiDirect", 153, [this](TObject* s) { TabBtnWiFiDirectClick(s); });
  TabBtnWiFiDirect->SetCursor(crDefault);
  // The Wi-Fi Direct tab starts hidden. CheckWiFiDirectTab decides its visibility at each show and
  // on each timer tick.
  TabBtnWiFiDirect->SetVisible(false);

  // The pictures of the form description: normal, pressed, disabled (slots 2 and 3).
  if (TFormResource* r = FormResource) {
    SysBtnClose->SetImage0(r->ImgBtnAdvancedFormClose_Normal);
    SysBtnClose->SetImage(1, r->ImgBtnAdvancedFormClose_Down);
    // Fills image slots 0 to 3 of one tab image. The caller picks which picture goes into slot 3
    // for each tab.
    auto slots = [](TVoImage* tab, TImage* normal, TImage* down, TImage* disabled, TImage* slot3) {
      tab->SetImage0(normal);
      tab->SetImage(1, down);
      tab->SetImage(2, disabled);
      tab->SetImage(3, slot3);
    };
    slots(TabBtnWireless, r->ImgBtnAdvancedWireless_Normal, r->ImgBtnAdvancedWireless_Down,
          r->ImgBtnAdvancedWireless_Disabled, r->ImgBtnAdvancedWireless_Disabled);
    slots(TabBtnCertCenter, r->ImgBtnAdvancedCertCenter_Normal, r->ImgBtnAdvancedCertCenter_Down,
          r->ImgBtnAdvancedCertCenter_Disabled, r->ImgBtnAdvancedCertCenter_Disabled);
    slots(TabBtnCCX, r->ImgBtnAdvancedCCX_Normal, r->ImgBtnAdvancedCCX_Down, r->ImgBtnAdvancedCCX_Disabled,
          r->ImgBtnAdvancedCCX_Disabled);
    slots(TabBtnWMM, r->ImgBtnAdvancedWMM_Normal, r->ImgBtnAdvancedWMM_Down, r->ImgBtnAdvancedWMM_Disabled,
          r->ImgBtnAdvancedWMM_Disabled);
    slots(TabBtnTest, r->ImgBtnAdvancedTest_Normal, r->ImgBtnAdvancedTest_Down, r->ImgBtnAdvancedTest_Disabled,
          r->ImgBtnAdvancedTest_Down);
    slots(TabBtnWiFiDirect, r->ImgBtnAdvancedWiFiDirect_Normal, r->ImgBtnAdvancedWiFiDirect_Down,
          r->ImgBtnAdvancedWiFiDirect_Disabled, r->ImgBtnAdvancedWiFiDirect_Disabled);
  }

  // The pages share one place; the wireless page is last in tab order.
  FrameAdvancedWMM = new TFrameAdvancedWMM(this);
  FrameAdvancedCCX = new TFrameAdvancedCCX(this);
  FrameAdvancedCertManagement = new TFrameAdvancedCertManagement(this);
  FrameAdvancedTest = new TFrameAdvancedTest(this);
  FrameAdvancedWiFiDirect = new TFrameAdvancedWiFiDirect(this);
  FrameAdvancedWireless = new TFrameAdvancedWireless(this);
  // All six pages get the same rectangle: the 334 pixels under the 46-pixel strip of the 380-high
  // client area. ShowOnlyPage decides which one is seen.
  for (TFrameBase* page : std::initializer_list<TFrameBase*>{FrameAdvancedWMM, FrameAdvancedCCX,
                                                            FrameAdvancedCertManagement, FrameAdvancedTest,
                                                            FrameAdvancedWiFiDirect, FrameAdvancedWireless}) {
    page->SetParent(this);
    page->SetBounds(0, 46, 400, 334);
  }

  // The timer is enabled by FormShow once the strip is built and disabled by SysBtnCloseClick.
  // Each 1000 ms tick runs CheckWiFiDirectTab(false).
  TimerCheckWiFiDirect = new TTimer(this);
  TimerCheckWiFiDirect->SetName("TimerCheckWiFiDirect");
  TimerCheckWiFiDirect->SetEnabled(false);
  TimerCheckWiFiDirect->SetInterval(1000);
  TimerCheckWiFiDirect->OnTimer = [this](TObject* s) { TimerShoworHideWiFiDirectLabelTimer(s); };

  // The driver's Wi-Fi Direct event message is routed to OnWiFiDirectEvent for as long as the
  // window exists.
  AddMessageHandler(MSG_WIFIDIRECT_EVENET, [this](TMessage& m) { OnWiFiDirectEvent(m); });
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

TFormAdvanced::~TFormAdvanced() {
  if (FormAdvanced == this) FormAdvanced = nullptr;
}

// Pictures and hints are assigned before the base FormCreate runs. Resetting the slots comes after
// it, so the strip's anchor is the wireless tab's left as it stands at that point.
void TFormAdvanced::FormCreate(TObject* Sender) {
  const CUISTR& t = MainTexts();
  if (TFormResource* r = FormResource) {
    if (r->ImgAdvancedFormBG) ImgBackground->GetPicture()->Assign(r->ImgAdvancedFormBG->GetPicture());
    TabBtnWireless->SetImage0(r->ImgBtnAdvancedWireless_Normal);
    TabBtnCertCenter->SetImage0(r->ImgBtnAdvancedCertCenter_Normal);
    TabBtnCCX->SetImage0(r->ImgBtnAdvancedCCX_Normal);
    TabBtnWMM->SetImage0(r->ImgBtnAdvancedWMM_Normal);
    TabBtnWiFiDirect->SetImage0(r->ImgBtnAdvancedWiFiDirect_Normal);
  }
  lblCaptionText->SetText(t.STR_BtnHintAdvanced);
  TabBtnWireless->SetHint(t.STR_BtnHintAdvanced);
  SysBtnClose->SetHint(t.STR_BtnHintClose);
  TabBtnWMM->SetHint(t.STR_BtnHintWMM);
  TabBtnCCX->SetHint(t.STR_BtnHintCCX);
  TabBtnCertCenter->SetHint(t.STR_BtnHntCertCenter);
  TabBtnTest->SetHint(t.STR_BtnHintTest);
  TabBtnWiFiDirect->SetHint(t.STR_BtnHintWiFiDirect);
  TFormBase::FormCreate(Sender);
  // All slots are cleared, and slot 0 keeps only the anchor left. That anchor is where the first
  // tab placed by ArrangeTabButton goes.
  for (TTabSlot& s : m_TabSlots) s = TTabSlot{};
  m_TabSlots[0].nLeft = TabBtnWireless->GetLeft();
  m_nLastTabSlot = -1;
}

// Used when removing a tab, to move the tab whose slot shifted left. A key without a tab gives
// null, and that move is skipped.
TVoImage* TFormAdvanced::TabOfKey(int32_t key) const {
  switch (key) {
    case tabKeyWireless: return TabBtnWireless;
    case tabKeyCertCenter: return TabBtnCertCenter;
    case tabKeyCCX: return TabBtnCCX;
    case tabKeyWMM: return TabBtnWMM;
    case tabKeyTest: return TabBtnTest;
    case tabKeyWiFiDirect: return TabBtnWiFiDirect;
    default: return nullptr;
  }
}

// Adding appends after the last placed slot, at last.nLeft + last.nWidth. Example: wireless at 8
// with width 26 puts the next tab at 34. A sixth placed slot (m_nLastTabSlot 5) makes it return 0.
// Removing does not hide the tab itself; callers hide it first.
int TFormAdvanced::ArrangeTabButton(int bAdd, TVoImage* tab, int32_t key) {
  if (bAdd) {
    // A full strip refuses the tab without touching any slot.
    if (m_nLastTabSlot >= kTabSlots - 1) return 0;
    if (m_nLastTabSlot < 0) {
      tab->SetLeft(m_TabSlots[0].nLeft);
    } else {
      const TTabSlot& last = m_TabSlots[m_nLastTabSlot];
      tab->SetLeft(last.nLeft + last.nWidth);
    }
    // The index is advanced before the slot is written, so slot 0 is the first one filled after a
    // reset to -1.
    TTabSlot& slot = m_TabSlots[++m_nLastTabSlot];
    slot.nLeft = tab->GetLeft();
    slot.nWidth = tab->GetWidth();
    slot.nKey = key;
    return 1;
  }
  // The search is bounded by m_nLastTabSlot, so stale entries beyond the placed slots are never
  // matched. A key that is not placed returns 1 with no change.
  int found = -1;
  for (int i = 0; i <= m_nLastTabSlot; ++i)
    if (m_TabSlots[i].nKey == key) {
      found = i;
      break;
    }
  if (found < 0) return 1;
  // Every tab right of the removed one moves left by its width, keeping its order.
  for (int i = found; i < m_nLastTabSlot; ++i) {
    m_TabSlots[i].nWidth = m_TabSlots[i + 1].nWidth;
    m_TabSlots[i].nKey = m_TabSlots[i + 1].nKey;
    if (TVoImage* moved = TabOfKey(m_TabSlots[i].nKey)) moved->SetLeft(m_TabSlots[i].nLeft);
    m_TabSlots[i + 1].nLeft = m_TabSlots[i].nLeft + m_TabSlots[i].nWidth;
  }
  m_TabSlots[m_nLastTabSlot] = TTabSlot{};
  if (m_nLastTabSlot > 0) --m_nLastTabSlot;
  return 1;
}

// The tab is made visible before it is placed, so a refusal because the strip is full leaves it
// hidden.
void TFormAdvanced::ShowAndAdd(TVoImage* tab, int32_t key) {
  tab->SetVisible(true);
  if (!ArrangeTabButton(1, tab, key)) tab->SetVisible(false);
}

// The strip is rebuilt from scratch on every show by resetting m_nLastTabSlot to -1. Tabs are
// packed left to right in call order: wireless, certificate centre, CCX, WMM, Wi-Fi Direct, then
// test.
void TFormAdvanced::FormShow(TObject*) {
  DebugPrint(3, "[Stelvon] --> TFormAdvanced::FormShow\n");
  // Image index 1 is the pressed picture: wireless starts selected, matching the page shown at the
  // end.
  TabBtnWireless->SetImageIndex(1);
  for (TVoImage* tab : {TabBtnCertCenter, TabBtnCCX, TabBtnWMM, TabBtnTest, TabBtnWiFiDirect}) tab->SetImageIndex(0);
  m_nLastTabSlot = -1;
  if (!ArrangeTabButton(1, TabBtnWireless, tabKeyWireless)) TabBtnWireless->SetVisible(false);
  if (VOWLAPI.bSupportWAPI == 1 && SupportsExtendedFeatures() == 1) ShowAndAdd(TabBtnCertCenter, tabKeyCertCenter);
  else TabBtnCertCenter->SetVisible(false);
  if (VOWLAPI.bSupportCCX == 1) ShowAndAdd(TabBtnCCX, tabKeyCCX);
  else TabBtnCCX->SetVisible(false);
  if (VOWLAPI.bSupportWMM == 1) ShowAndAdd(TabBtnWMM, tabKeyWMM);
  else TabBtnWMM->SetVisible(false);
  CheckWiFiDirectTab(true);
  if (VOWLAPI.bShowTestDialog == 1) {
    ShowAndAdd(TabBtnTest, tabKeyTest);
  } else {
    TabBtnTest->SetVisible(false);
    ArrangeTabButton(0, TabBtnTest, tabKeyTest);
  }
  // A logged strip of " 1@8 6@34" means key 1 at left 8 and key 6 at left 34.
  std::string strip;
  for (int i = 0; i <= m_nLastTabSlot; ++i)
    strip += " " + std::to_string(m_TabSlots[i].nKey) + "@" + std::to_string(m_TabSlots[i].nLeft);
  DebugPrint(3, "[Stelvon] TFormAdvanced::FormShow: tab strip%s\n", strip.c_str());
  TimerCheckWiFiDirect->SetEnabled(true);
  // No previous page is passed, since the strip and pages start fresh on each show.
  ShowOnlyPage(nullptr, FrameAdvancedWireless);
  DebugPrint(3, "[Stelvon] <-- TFormAdvanced::FormShow\n");
}

// hideTab removes the tab from the strip only while it is visible. Repeated ticks therefore do not
// search the strip again for a tab that is already gone.
void TFormAdvanced::CheckWiFiDirectTab(bool bShowing) {
  auto hideTab = [this] {
    if (TabBtnWiFiDirect->GetVisible()) {
      TabBtnWiFiDirect->SetVisible(false);
      ArrangeTabButton(0, TabBtnWiFiDirect, tabKeyWiFiDirect);
    }
  };
  if (VOWLAPI.bSupportWiFiDirect != 1 || m_bHideWiFiDirectButton) {
    hideTab();
    return;
  }
  ULONG mode = 0, region = 0;
  BOOL select5 = 0, select24 = 0;
  VOWLAPI.VOWL_QueryWirelessMode(&mode);
  VOWLAPI.VOWL_QueryCountryRegion(&region, &select5, &select24);
  // In 5 GHz-only modes, or with region value 4 in the low seven bits, the tab is hidden. If the
  // driver's Wi-Fi Direct flag reads 1, Wi-Fi Direct is also switched off. The final TRUE makes
  // the page write the flag back as off.
  if (mode == PHY_11A || mode == PHY_11AN_MIXED || (region & 0x7F) == 4) {
    hideTab();
    BOOL flag = 0;
    VOWLAPI.VOWL_ReadWifiDirectFlag(&flag);
    if (flag == 1) {
      DebugPrint(3, "[Stelvon] TFormAdvanced: 5 GHz only or region 4, Wi-Fi Direct is turned off\n");
      FrameAdvancedWiFiDirect->EnableOrDisableWiFiDirect(FALSE, FALSE, FALSE, TRUE);
    }
    return;
  }
  // On a show the strip was just reset, so the tab is always placed. On a tick it is placed only
  // when hidden, so an already placed tab is not appended a second time.
  if (!bShowing) {
    if (!TabBtnWiFiDirect->GetVisible()) ShowAndAdd(TabBtnWiFiDirect, tabKeyWiFiDirect);
  } else {
    ShowAndAdd(TabBtnWiFiDirect, tabKeyWiFiDirect);
  }
  // The tab follows the radio and the operation mode while the window is open, not only
  // when it is shown: a switch back to station mode gives it back at the next check.
  const int opMode = VOWLAPI.VOWL_QueryOPMode();
  // Both start at 1, so the tab stays enabled unless the query stores 0 in either one.
  BOOL hw = 1, sw = 1;
  const int radio = VOWLAPI.VOWL_QueryHWAndSWRadioState(&hw, &sw);
  if (bShowing) DebugPrint(4, "[Stelvon] TFormAdvanced::FormShow: hardware radio %d, software radio %d\n", hw, sw);
  // The tab needs both radios on and an operation mode of station, or station with Wi-Fi Direct.
  const bool enabled = hw != 0 && sw != 0 && (opMode == OP_MODE_STATION || opMode == OP_MODE_STA_WIFI_DIRECT);
  if (!enabled && bShowing)
    DebugPrint(3, "[Stelvon] TFormAdvanced::FormShow: Wi-Fi Direct tab disabled (radio %d, mode %d)\n", radio, opMode);
  EnableWiFiDirectTab(enabled);
  // The page shows Wi-Fi Direct as the driver has it now (the radio or the mode may have
  // switched it off).
  FrameAdvancedWiFiDirect->FollowDriverState();
}

// Setters run only on a change, since this is reached every second from the timer. When disabling
// while the Wi-Fi Direct page is current, the user is moved to the wireless page.
void TFormAdvanced::EnableWiFiDirectTab(bool enabled) {
  if (TabBtnWiFiDirect->GetEnabled() != enabled) TabBtnWiFiDirect->SetEnabled(enabled);
  if (FrameAdvancedWiFiDirect->GetEnabled() != enabled) FrameAdvancedWiFiDirect->SetEnabled(enabled);
  if (!enabled && pCurFrame == FrameAdvancedWiFiDirect) SelectTab(TabBtnWireless, FrameAdvancedWireless);
}

void TFormAdvanced::TimerShoworHideWiFiDirectLabelTimer(TObject*) { CheckWiFiDirectTab(false); }

// Only the chosen tab shows its pressed picture. The page switch goes from the current frame to
// the given one.
void TFormAdvanced::SelectTab(TVoImage* tab, TFrameBase* page) {
  for (TVoImage* t : {TabBtnWireless, TabBtnCertCenter, TabBtnCCX, TabBtnWMM, TabBtnTest, TabBtnWiFiDirect})
    t->SetImageIndex(t == tab ? 1 : 0);
  ShowOnlyPage(pCurFrame, page);
}

void TFormAdvanced::TabBtnWirelessClick(TObject*) { SelectTab(TabBtnWireless, FrameAdvancedWireless); }
void TFormAdvanced::TabBtnCertCenterClick(TObject*) { SelectTab(TabBtnCertCenter, FrameAdvancedCertManagement); }
void TFormAdvanced::TabBtnCCXClick(TObject*) { SelectTab(TabBtnCCX, FrameAdvancedCCX); }
void TFormAdvanced::TabBtnWMMClick(TObject*) { SelectTab(TabBtnWMM, FrameAdvancedWMM); }
void TFormAdvanced::TabBtnTestClick(TObject*) { SelectTab(TabBtnTest, FrameAdvancedTest); }
void TFormAdvanced::TabBtnWiFiDirectClick(TObject*) { SelectTab(TabBtnWiFiDirect, FrameAdvancedWiFiDirect); }

void TFormAdvanced::SysBtnCloseClick(TObject* Sender) {
  // The timer is stopped first so that no Wi-Fi Direct check runs while the window and its child
  // windows close.
  TimerCheckWiFiDirect->SetEnabled(false);
  if (FormMFPTest) FormMFPTest->SysBtnCloseClick(Sender);
  if (Form80211nSetting) Form80211nSetting->SysBtnCloseClick(Sender);
  Close();
}

// The page reads the driver's status before the acknowledgement is sent, so the driver sees the
// event as handled only after it was read.
void TFormAdvanced::OnWiFiDirectEvent(TMessage&) {
  DebugPrint(3, "[Stelvon] >>MSG_WIFIDIRECT_EVENET<<\n");
  FrameAdvancedWiFiDirect->GetWiFiDirectWpseStatus();
  DebugPrint(3, "[Stelvon] VOWLAPI.bWiFiDirectSigmaTest = %d\n", VOWLAPI.bWiFiDirectSigmaTest);
  // OS values below 10 take the XP-named identifier. Either way the value 1 is sent, with the size
  // of one ULONG.
  const ULONG oid = VOWLAPI.VOWL_GetWinOS() < 10 ? SET_P2P_EVENT_READY_XP : SET_P2P_EVENT_READY;
  const ULONG ready = 1;
  const int result = VOWLAPI.VOWL_OIDSetInfo(oid, &ready, sizeof ready);
  DebugPrint(3, "[Stelvon] TFormAdvanced::Dispatch() <--- set SET_P2P_EVENT_READY (%x , 0) return %d\n",
             (unsigned)oid, result);
}
