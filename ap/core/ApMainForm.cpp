// TFormMain: construction, skin and start-up (library, rights, adapter, access-point mode,
// driver wait, stored configuration and access list, system profile).
#include "ApMainForm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "ApAboutForm.h"
#include "ApCommon.h"
#include "ApHideForm.h"
#include "ApNadirelForm.h"
#include "ApNeighbourForms.h"
#include "ApResourceForm.h"
#include "VoCommon.h"
#include "VoCommonVcl.h"
#include "VoTrayReach.h"
#include "winapi_ext.h"

TFormMain* FormMain = nullptr;

namespace {

// Largest adapter count believed from the library.
constexpr ULONG kMaxAdapters = 256;
// Attempts to read the adapter list while adapters keep arriving between the calls.
constexpr int kAdapterListAttempts = 4;
constexpr TColor kLabelColour = static_cast<TColor>(0x27C8C6);

// Creates a square push button of side size at left, top, owned and parented by the form, so it is
// freed with the form; the click handler is moved into the button's OnClick.
TVoImage* MakeButton(TFormMain* form, const char* name, int left, int top, int size, TNotifyEvent click) {
  TVoImage* b = NewVoPushButton(form, form, name, left, top, size, size);
  b->OnClick = std::move(click);
  return b;
}

// Width and height start at 0 with auto-size on, so the image takes the size of whatever picture
// LoadMainFormSkin assigns later; until then it occupies no space.
TImage* MakeImage(TFormMain* form, const char* name, int left, int top) {
  auto* i = new TImage(form);
  i->SetName(name);
  i->SetParent(form);
  i->SetBounds(left, top, 0, 0);
  i->SetAutoSize(true);
  return i;
}

// Labels start with empty text. With accelerator display off, an ampersand in a network name or
// language text shows as itself instead of underlining the next character. A negative font height
// gives the character height in pixels.
TLabel* MakeLabel(TFormMain* form, const char* name, int left, int top) {
  auto* l = NewTextLabel(form, form, name, left, top, "");
  l->SetShowAccelChar(false);
  l->GetFont()->SetName("Tahoma");
  l->GetFont()->SetHeight(-11);
  return l;
}

// Timers are created disabled. Each one is started explicitly in FormCreate, or by the code that
// waits on it, so none fires before the library is loaded and the adapter chosen.
TTimer* MakeTimer(TFormMain* form, const char* name, unsigned interval, TNotifyEvent tick) {
  auto* t = new TTimer(form);
  t->SetName(name);
  t->SetEnabled(false);
  t->SetInterval(interval);
  t->OnTimer = std::move(tick);
  return t;
}

// Items are appended in call order, which gives the menu its launch, switch, exit sequence.
TMenuItem* MakeItem(TFormMain* form, TPopupMenu* menu, const char* name, TNotifyEvent click) {
  auto* item = new TMenuItem(form);
  item->SetName(name);
  item->OnClick = std::move(click);
  menu->GetItems()->Add(item);
  return item;
}

// Slot 0 is replaced only when a normal picture exists. Slots 1 and 3 are always set, even to
// nullptr, as the close button's disabled picture is.
void SetButtonImages(TVoImage* button, TImage* normal, TImage* down, TImage* disabled) {
  if (normal) button->SetImage0(normal);
  button->SetImage(1, down);
  button->SetImage(3, disabled);
}

// When the skin lacks a picture, or the target is missing, the target keeps what it had.
void AssignPicture(TImage* target, TImage* source) {
  if (target && source) target->GetPicture()->Assign(source->GetPicture());
}

// The DHCP threads started in this run: each makes its one call; they are waited for
// before the library is released.
std::mutex g_dhcpMutex;
// Guarded by g_dhcpMutex; appended by StartDhcpServerThread and emptied by
// ApJoinDhcpServerThreads.
std::vector<std::thread> g_dhcpThreads;

// The whole body of each DHCP thread: one blocking library call, after which the thread ends and
// only waits to be joined.
void DhcpServerThread() { VOAPAPI.VOAP_EnableDhcpServer(); }

}  // namespace

// The list is swapped out under the lock and joined outside it, so StartDhcpServerThread is never
// blocked behind a long join. A thread started after the swap is not waited for by this call.
void ApJoinDhcpServerThreads() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> g(g_dhcpMutex);
    threads.swap(g_dhcpThreads);
  }
  for (auto& t : threads)
    if (t.joinable()) t.join();
}

// ---------------------------------------------------------------------------------------
// The access list
// ---------------------------------------------------------------------------------------
void ApBuildAccessList(const char* policyText, const char* listText, size_t listBytes, AP_ACCESS_CONTROL_LIST& acl) {
  // Zeroing first means every early return leaves policy 0 with no entries.
  memset(&acl, 0, sizeof(acl));
  // strtol yields 0 for text that does not start with a number, so unreadable policy text also
  // ends as policy 0.
  const long policy = policyText ? strtol(policyText, nullptr, 10) : 0;
  acl.Policy = (policy >= 0 && policy <= 2) ? static_cast<ULONG>(policy) : 0;
  // Policy 0 ignores the list entirely, even when list text is present.
  if (acl.Policy == 0 || !listText) return;
  ULONG n = 0;
  // Each slot is 13 bytes: 12 hexadecimal digits and a terminating zero. A slot is read only when
  // it fits wholly in listBytes. For example, with 40 bytes, slots start at 0, 13 and 26; the one
  // at 39 would end at 52 and is not read.
  for (size_t at = 0; n < AP_ACL_USED_ENTRIES && at + 13 <= listBytes; at += 13) {
    const char* slot = listText + at;
    // The slot must end in a zero at its thirteenth byte, and each of the 12 characters before it
    // must be a hexadecimal digit.
    bool good = slot[12] == 0;
    for (int i = 0; good && i < 12; ++i) good = HexDigitValue(slot[i]) != 255;
    if (!good) break;  // an empty or broken slot ends the list
    // The 12 digits fill the entry's six address bytes.
    HexStringToBytes(slot, acl.Entry[n].Addr, 6);
    ++n;
  }
  acl.Num = n;
  // A policy left with no valid entries is dropped to 0 rather than applying a rule over an empty
  // list.
  if (n == 0) acl.Policy = 0;
}

bool ApReadStoredAccessList(AP_ACCESS_CONTROL_LIST& acl) {
  memset(&acl, 0, sizeof(acl));
  char text[AP_ACCESS_TEXT_BYTES];
  memset(text, 0, sizeof(text));
  if (!VOAPAPI.VOAP_ReadAccessPolicy(text)) return false;
  // The last byte is forced to zero in case the library filled the whole buffer, so the copy below
  // stays inside it.
  text[sizeof(text) - 1] = 0;
  // The policy is kept as a string because the same buffer is reused for the list.
  const std::string policy = text;
  // The buffer is cleared again so the list starts from zeros. With policy 0 the list is never
  // read, and the zeros make ApBuildAccessList find no entries.
  memset(text, 0, sizeof(text));
  const long p = strtol(policy.c_str(), nullptr, 10);
  // A policy outside 0..2 still reads the list here, but ApBuildAccessList then turns it into
  // policy 0.
  if (p != 0 && !VOAPAPI.VOAP_ReadAccessList(text)) return false;
  ApBuildAccessList(policy.c_str(), text, sizeof(text), acl);
  return true;
}

// ---------------------------------------------------------------------------------------
// Construction and skin
// ---------------------------------------------------------------------------------------
TFormMain::TFormMain(TComponent* AOwner) : TFormBase(AOwner) {
  SetName("FormMain");
  // Without FormHide the three pointers stay nullptr, and the status and configuration steps in
  // FormCreate, SetOidFromReg and TimerQueryAPStatusForMainInfo return early.
  if (FormHide) {
    m_pApStatus = FormHide->pApWlanStatus;
    m_pApExtra = FormHide->pApConfigExtra;
    m_pApConfig = FormHide->pApConfigData;
  }
  SetClientWidth(400);
  SetClientHeight(162);
  SetPosition(poDesktopCenter);
  lblTitle->SetLeft(23);
  // Without a notification area the tray's menu opens from this window, and the window
  // comes back as a second start brings it when the area goes while it waits behind it.
  VoReachTrayWithoutNotificationArea(
      this, [this](int x, int y) { PopUpTrayMenu(POINT{x, y}); },
      [this] { PostMessageA(GetHandle(), MSG_AP_SHOW_MAIN, 0, 0); });

  // The close button runs the same CloseByUser path as the window manager's close below.
  SysBtnClose = MakeButton(this, "SysBtnClose", 373, 30, 16, [this](TObject* s) { CloseByUser(s); });
  CloseControl = SysBtnClose;  // the desktop's close runs the window's own
  BtnConfigAP = MakeButton(this, "BtnConfigAP", 207, 25, 25, [this](TObject* s) { BtnConfigAPClick(s); });
  BtnAdvanced = MakeButton(this, "BtnAdvanced", 233, 25, 25, [this](TObject* s) { BtnAdvancedClick(s); });
  BtnAccessControl = MakeButton(this, "BtnAccessControl", 259, 25, 25, [this](TObject* s) { BtnAccessControlClick(s); });
  BtnAssociateList = MakeButton(this, "BtnAssociateList", 286, 25, 25, [this](TObject* s) { BtnAssociateListClick(s); });
  BtnAbout = MakeButton(this, "BtnAbout", 312, 25, 25, [this](TObject* s) { BtnAboutClick(s); });
  ImgPartition = MakeImage(this, "ImgPartition", 338, 27);  // its 28 rows end with the header band
  ImgRadioOn = MakeImage(this, "ImgRadioOn", 13, 65);
  ImgRadioOff = MakeImage(this, "ImgRadioOff", 13, 65);
  ImgSecurityEnable = MakeImage(this, "ImgSecurityEnable", 13, 96);
  ImgSecurityDisable = MakeImage(this, "ImgSecurityDisable", 13, 96);
  ImgMainFormAP = MakeImage(this, "ImgMainFormAP", 13, 123);
  lblSSIDTxt = MakeLabel(this, "lblSSIDTxt", 74, 76);
  lblSSID = MakeLabel(this, "lblSSID", 132, 76);  // in the column of the other values
  lblModeTxt = MakeLabel(this, "lblModeTxt", 74, 100);
  lblMode = MakeLabel(this, "lblMode", 132, 100);
  lblChannelTxt = MakeLabel(this, "lblChannelTxt", 74, 124);
  lblChannel = MakeLabel(this, "lblChannel", 132, 124);
  lblIPAddressTxt = MakeLabel(this, "lblIPAddressTxt", 232, 100);
  lblIPAddress = MakeLabel(this, "lblIPAddress", 304, 100);
  lblIPMaskTxt = MakeLabel(this, "lblIPMaskTxt", 232, 124);
  lblIPMask = MakeLabel(this, "lblIPMask", 304, 124);

  TrayPopMenu = new TPopupMenu(this);
  TrayPopMenu->SetName("TrayPopMenu");
  // Captions stay exactly the language texts: the switch item is found again by caption.
  TrayPopMenu->SetAutoHotkeys(maManual);
  TrayPopMenu->SetAutoLineReduction(maManual);
  ID_TRAY_LAUNCH = MakeItem(this, TrayPopMenu, "ID_TRAY_LAUNCH", [this](TObject* s) { OnTrayLaunch(s); });
  ID_TRAY_SWITCH_VOCFG = MakeItem(this, TrayPopMenu, "ID_TRAY_SWITCH_VOCFG", [this](TObject* s) { OnTraySwitchSTA(s); });
  ID_TRAY_EXIT = MakeItem(this, TrayPopMenu, "ID_TRAY_EXIT", [this](TObject* s) { OnTrayExit(s); });

  // Polls once a second for driver readiness. TimerQueryInit counts the ticks against the
  // library's wait limit.
  Timer_QueryInit = MakeTimer(this, "Timer_QueryInit", 1000, [this](TObject* s) { TimerQueryInit(s); });
  Timer_QueryAPStatusForMainInfo = MakeTimer(this, "Timer_QueryAPStatusForMainInfo", 1000,
                                             [this](TObject* s) { TimerQueryAPStatusForMainInfo(s); });
  Timer_CheckCard = MakeTimer(this, "Timer_CheckCard", 1000, [this](TObject* s) { TimerCheckCard(s); });
  Timer_QueryRadioState = MakeTimer(this, "Timer_QueryRadioState", 1000, [this](TObject* s) { TimerRadioState(s); });
  Timer_General = MakeTimer(this, "Timer_General", 1000, [this](TObject* s) { TimerGeneral(s); });
  // This timer runs at 1.5 s, unlike the other five, which run at one second.
  Timer_UpdateIPMask = MakeTimer(this, "Timer_UpdateIPMask", 1500, [this](TObject* s) { TimerUpdateIPMask(s); });

  // The main window drags its docked satellites with it.
  ImgBackground->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
    ImgBackgroundMouseDown(s, b, sh, x, y);
  };
  ImgBackground->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { ImgBackgroundMouseMove(s, sh, x, y); };
  // The title label shares the background's handlers, so the window can also be dragged by its
  // title.
  lblTitle->OnMouseDown = ImgBackground->OnMouseDown;
  lblTitle->OnMouseMove = ImgBackground->OnMouseMove;

  // The skin is loaded only after every control exists, since it assigns pictures to them,
  // positions them and sets their texts.
  LoadMainFormSkin();

  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  // The window manager's close: the window hides as the platform hides it, or the program ends.
  OnClose = [this](TObject* s, TCloseAction& action) {
    // When CloseByUser reports the program ended, the action becomes caNone; otherwise the
    // framework's own action stays.
    if (CloseByUser(s)) action = caNone;
  };
  // These messages reach this window because FormCreate passes its handle to VOAP_Initial and to
  // the tray icon.
  AddMessageHandler(MSG_AP_CONNECT_COMPLETE, [this](TMessage& m) { OnConnectComplete(m); });
  AddMessageHandler(MSG_AP_TURN_ON_RADIO, [this](TMessage&) { OnTurnOnRadio(); });
  AddMessageHandler(MSG_AP_TURN_OFF_RADIO, [this](TMessage&) { OnTurnOffRadio(); });
  AddMessageHandler(MSG_TRAY_EXIT, [this](TMessage& m) { OnTrayExitMessage(m); });
  AddMessageHandler(MSG_TRAY_NOTIFY, [this](TMessage& m) { OnNotifyIcon(m); });
  AddMessageHandler(MSG_AP_SHOW_MAIN, [this](TMessage& m) { OnShowMainMessage(m); });
}

TFormMain::~TFormMain() {
  // The icon goes again (it is already gone after an exit from the tray).
  RemoveTrayIcon();
  // The DHCP threads are joined here, so none outlives the form that started them.
  ApJoinDhcpServerThreads();
  // Cleared so the application keeps no notification-area handler past this form's destruction.
  if (Application) Application->OnNotificationAreaChange = nullptr;
  // FormMain is cleared only when it points at this instance, so destroying another TFormMain
  // leaves the global alone.
  if (FormMain == this) FormMain = nullptr;
}

void TFormMain::LoadMainFormSkin() {
  // Without the resource form, no pictures are assigned, but the hints, layout, texts and colours
  // below are still set.
  if (TFormResource* r = FormResource) {
    AssignPicture(ImgBackground, r->ImgMainFormBG);
    SetButtonImages(SysBtnClose, r->ImgBtnMainFormClose_Normal, r->ImgBtnMainFormClose_Down, nullptr);
    SetButtonImages(BtnConfigAP, r->ImgBtnConfigAP_Normal, r->ImgBtnConfigAP_Down, r->ImgBtnConfigAP_Disabled);
    SetButtonImages(BtnAdvanced, r->ImgBtnAdvanced_Normal, r->ImgBtnAdvanced_Down, r->ImgBtnAdvanced_Disabled);
    SetButtonImages(BtnAccessControl, r->ImgBtnAccessControl_Normal, r->ImgBtnAccessControl_Down,
                    r->ImgBtnAccessControl_Disabled);
    SetButtonImages(BtnAssociateList, r->ImgBtnAssociateList_Normal, r->ImgBtnAssociateList_Down,
                    r->ImgBtnAssociateList_Disabled);
    SetButtonImages(BtnAbout, r->ImgBtnAbout_Normal, r->ImgBtnAbout_Down, r->ImgBtnAbout_Disabled);
    AssignPicture(ImgPartition, r->ImgMainFormPartition);
    AssignPicture(ImgSecurityEnable, r->ImgMainFormSecurityEnable);
    AssignPicture(ImgSecurityDisable, r->ImgMainFormSecurityDisable);
    AssignPicture(ImgRadioOn, r->ImgMainFormRadioOn);
    AssignPicture(ImgRadioOff, r->ImgMainFormRadioOff);
    AssignPicture(ImgMainFormAP, r->ImgMainFormAP);
  }
  const CUISTR& t = ApTexts();
  SysBtnClose->SetHint(t.STR_BtnHintClose);
  BtnConfigAP->SetHint(t.STR_BtnHintConfigAP);
  BtnAdvanced->SetHint(t.STR_BtnHintAdvanced);
  BtnAccessControl->SetHint(t.STR_BtnHintAccessControl);
  BtnAssociateList->SetHint(t.STR_BtnHintAssociateList);
  BtnAbout->SetHint(t.STR_BtnHintAbout);

  // The batch object lives to the end of the method, so every layout read below shares one look at
  // the skin file.
  const VoProfileBatch batch;  // one look at the skin file for all the places
  auto layout = [](const char* key) { return ApSkinLayout("MainForm", key); };
  // Each of these four strings is read once and used twice: to place its image and to record
  // whether it is visible.
  const std::string radioOn = layout("ImgRadioOnVisPos"), radioOff = layout("ImgRadioOffVisPos");
  const std::string securityOn = layout("ImgSecurityEnableVisPos"), securityOff = layout("ImgSecurityDisableVisPos");
  ApplyVisPos(ImgRadioOn, radioOn);
  ApplyVisPos(ImgRadioOff, radioOff);
  ApplyVisPos(ImgSecurityEnable, securityOn);
  ApplyVisPos(ImgSecurityDisable, securityOff);
  // Visibility is only recorded here, in the m_b...Visible members, for the code that later shows
  // the radio and security states.
  m_bRadioOnVisible = GetVisPosVisible(radioOn);
  m_bRadioOffVisible = GetVisPosVisible(radioOff);
  m_bSecurityOnVisible = GetVisPosVisible(securityOn);
  m_bSecurityOffVisible = GetVisPosVisible(securityOff);
  // Each key's place in the skin's "MainForm" section is applied to the control paired with it.
  ApApplySkinLayout("MainForm", {
      {"ImgAPVisPos", ImgMainFormAP},          {"BtnConfigVisPos", BtnConfigAP},
      {"BtnAdvancedVisPos", BtnAdvanced},      {"BtnAccessControlVisPos", BtnAccessControl},
      {"BtnAssociateListVisPos", BtnAssociateList}, {"BtnAboutListVisPos", BtnAbout},
      {"SysPartitionVisPos", ImgPartition},    {"SysBtnCloseVisPos", SysBtnClose},
      {"LabelSSIDNameVisPos", lblSSIDTxt},     {"LabelSSIDValueVisPos", lblSSID},
      {"LabelModeNameVisPos", lblModeTxt},     {"LabelModeValueVisPos", lblMode},
      {"LabelChannelNameVisPos", lblChannelTxt}, {"LabelChannelValueVisPos", lblChannel},
      {"LabelIPNameVisPos", lblIPAddressTxt},  {"LabelIPValueVisPos", lblIPAddress},
      {"LabelMaskNameVisPos", lblIPMaskTxt},   {"LabelMaskValueVisPos", lblIPMask}});

  // The network name keeps to the window, wherever the skin puts it: it ends 24 pixels
  // inside the background's right edge (as the client's does), shows what fits there cut
  // with an ellipsis, and holds the whole name in its hint.  Sized to its text, a long name
  // would widen the window behind its shape.
  lblSSID->SetAutoSize(false);
  // For example, a 400-pixel background with the label at left 132 gives 400 - 24 - 132 = 244
  // pixels. The max keeps the width at 0 when a skin places the label past that limit.
  lblSSID->SetWidth(std::max(0, ImgBackground->GetWidth() - 24 - lblSSID->GetLeft()));
  lblSSID->SetEllipsisPosition(epEndEllipsis);
  lblSSID->SetShowHint(true);

  lblSSIDTxt->SetText(t.STR_MAIN_SSID);
  lblModeTxt->SetText(t.STR_MAIN_Mode);
  lblChannelTxt->SetText(t.STR_MAIN_Channel);
  lblIPAddressTxt->SetText(t.STR_IP);
  lblIPMaskTxt->SetText(t.STR_Mask);
  ID_TRAY_LAUNCH->SetCaption(t.STR_TRAY_OpenUI);
  ID_TRAY_SWITCH_VOCFG->SetCaption(t.STR_TRAY_SwitchToSTA);
  ID_TRAY_EXIT->SetCaption(t.STR_TRAY_ExitUI);
  // The value labels start empty; the status code fills them once the access point reports.
  for (TLabel* l : {lblSSID, lblMode, lblChannel, lblIPAddress, lblIPMask}) l->SetText("");
  // All ten labels, names and values alike, take the same colour.
  for (TLabel* l : {lblSSIDTxt, lblSSID, lblModeTxt, lblMode, lblChannelTxt, lblChannel, lblIPAddressTxt, lblIPAddress,
                    lblIPMaskTxt, lblIPMask})
    l->GetFont()->SetColor(kLabelColour);
}

// ---------------------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------------------
void TFormMain::FormCreate(TObject* Sender) {
  DebugPrint(3, "[ApCfg] --> TFormMain::FormCreate\n");
  // 1.
  SetText(VO_AP_MAIN_TITLE);
  // The same message text also serves as the caption of every failure box below.
  lblTitle->SetText(ApTexts().STR_BRIMMAR_MESSAGE);

  // 2. The program directory at its full length: a cut path could name another directory.
  const std::string path = VoExeDir() + "VoAPAPI.dll";
  // An empty directory is refused before loading, since the bare file name would be searched for
  // elsewhere. After Terminate, the return keeps any further library call from running.
  if (VoExeDir().empty() || !VOAPAPI.LoadDll(path.c_str())) {
    DebugPrint(1, "[ApCfg] TFormMain::FormCreate: Load dll fail: %s\n", path.c_str());
    // The box is owned by the application window, because this window has not been set up by the
    // library yet.
    ShowSystemMessageBox("Load dll fail", Application->GetHandle(), ApTexts().STR_BRIMMAR_MESSAGE, 0);
    Application->Terminate();
    return;
  }
  // 3.
  if (VOAPAPI.VOAP_DetectUserAdmin() == 0) {
    DebugPrint(1, "[ApCfg] TFormMain::FormCreate: the user is not an administrator\n");
    ShowSystemMessageBox("Soft AP user's account must have 'Administrator' privilege.", Application->GetHandle(),
                         ApTexts().STR_BRIMMAR_MESSAGE, 0);
    Application->Terminate();
    return;
  }
  // 4.
  const int init = VOAPAPI.VOAP_Initial("Corvane", GetHandle());
  // The flag is set whatever VOAP_Initial returned; a result other than 1 is only logged.
  m_bLibraryInitialized = true;
  if (init != 1) DebugPrint(1, "[ApCfg] VOAP_Initial() return %d\n", init);
  // 5., 6.
  DetectAdapter();
  // The check uses the AdapterInfo that DetectAdapter just filled, or the cleared descriptions
  // when no adapter was found.
  m_bDeviceExist = VOAPAPI.VOAP_IsDeviceExist(&VOAPAPI.AdapterInfo) ? 1 : 0;
  DebugPrint(3, "[ApCfg] m_bDeviceExist = %d\n", m_bDeviceExist);
  if (m_bDeviceExist) InitCard();
  // 7.
  ULONG other = 0;
  // Only the first state is kept, in m_bRadioOn; the second is read and discarded.
  VOAPAPI.VOAP_QuerySWRadioState(&m_bRadioOn, &other);
  // 8.
  if (m_pApStatus) {
    memset(m_pApStatus, 0, sizeof(*m_pApStatus));
    VOAPAPI.VOAP_QueryApWLANStatus(m_pApStatus);
    // A zero ConnectStatus fills the panel at once; any other value hands the wait to the status
    // timer.
    if (m_pApStatus->ConnectStatus == 0)
      ShowMainFormInfo();
    else
      Timer_QueryAPStatusForMainInfo->SetEnabled(true);
  }
  // 9.
  AddTrayIcon(m_bDeviceExist == 1 ? AP_TRAY_LOST : AP_TRAY_NOEXIST);
  // 10.
  CheckSwitcherFiles();
  // 11.
  Timer_CheckCard->SetEnabled(true);
  Timer_QueryRadioState->SetEnabled(true);
  Timer_General->SetEnabled(true);
  Timer_UpdateIPMask->SetEnabled(true);
  // 12.
  TFormBase::FormCreate(Sender);
  DebugPrint(3, "[ApCfg] <-- TFormMain::FormCreate\n");
}

int TFormMain::DetectAdapter() {
  DebugPrint(3, "[ApCfg] --> TFormMain::DetectAdapter\n");
  // The first request asks for room for one adapter. When that is too small, the library reports
  // the needed count in list->count.
  ULONG capacity = 1;
  ADAPTER_LIST* list = static_cast<ADAPTER_LIST*>(calloc(1, ADAPTER_LIST_BYTES(capacity)));
  int result = list ? VOAPAPI.VOAP_GetAvailableAdapters(list, capacity) : 0;
  // For example, the first call returns too-small with count 3, so the buffer is rebuilt for 3 and
  // asked again. If a fourth adapter arrived meanwhile, the loop repeats, up to four more times.
  for (int attempt = 0; list && result == VOWL_ERROR_BUFFER_TOO_SMALL && attempt < kAdapterListAttempts; ++attempt) {
    const ULONG wanted = list->count;
    // An implausible count of 0 or over 256 stops the retries; result stays too-small, and the
    // count below becomes 0.
    if (wanted == 0 || wanted > kMaxAdapters) break;
    free(list);
    capacity = wanted;
    list = static_cast<ADAPTER_LIST*>(calloc(1, ADAPTER_LIST_BYTES(capacity)));
    result = list ? VOAPAPI.VOAP_GetAvailableAdapters(list, capacity) : 0;
  }
  // Only the entries the buffer holds are read.
  const ULONG count = (list && result != VOWL_ERROR_BUFFER_TOO_SMALL) ? (list->count < capacity ? list->count : capacity) : 0;
  // The clamped count is written back, so the adapter chooser sees only entries that exist in the
  // buffer.
  if (list) list->count = count;
  DebugPrint(3, "[ApCfg] DetectAdapter: %d adapter(s)\n", static_cast<int>(count));

  if (count == 0) {
    // The adapter chosen earlier is forgotten, so the next adapter found is taken without asking
    // the user.
    memset(VOAPAPI.AdapterInfo.chDescription, 0, sizeof(VOAPAPI.AdapterInfo.chDescription));
    memset(VOAPAPI.AdapterInfo.chHardwareID, 0, sizeof(VOAPAPI.AdapterInfo.chHardwareID));
    memset(VOAPAPI.AdapterInfo.chText4, 0, sizeof(VOAPAPI.AdapterInfo.chText4));
    memset(VOAPAPI.AdapterInfo.chText3, 0, sizeof(VOAPAPI.AdapterInfo.chText3));
    free(list);
    DebugPrint(3, "[ApCfg] <-- TFormMain::DetectAdapter\n");
    return 0;
  }
  ULONG chosen = 0;
  bool choose = count > 1;
  if (count == 1) {
    const ADAPTER_INFO& only = list->Adapter[0];
    const size_t n = sizeof(only.chDescription);
    const bool none = strnlen(VOAPAPI.AdapterInfo.chDescription, n) == 0;
    const bool same = strncmp(VOAPAPI.AdapterInfo.chDescription, only.chDescription, n) == 0;
    // For example, on a first run the stored description is empty, so a single adapter is taken
    // without a dialog.
    choose = !none && !same;  // another adapter than the one chosen before: the user confirms it
  }
  // Without the chooser form, the first entry is taken.
  if (choose && FormNadirel) {
    FormNadirel->m_pAdapterList = list;
    // The flag is raised only while the modal chooser waits, so BringUpAdapterChooser can bring it
    // forward instead of the main window.
    m_bChoosingAdapter = 1;
    FormNadirel->ShowModal();
    m_bChoosingAdapter = 0;
    // The chooser's pointer is cleared before the list is freed below.
    FormNadirel->m_pAdapterList = nullptr;
    const int index = FormNadirel->m_nSelectedIndex;
    // An index outside the list, or a negative one, falls back to the first adapter.
    chosen = (index >= 0 && static_cast<ULONG>(index) < count) ? static_cast<ULONG>(index) : 0;
  }
  // The chosen entry becomes the library's current AdapterInfo, which later calls such as
  // VOAP_IsDeviceExist read.
  memcpy(&VOAPAPI.AdapterInfo, &VoAdapterListEntry(list, chosen), sizeof(ADAPTER_INFO));
  VOAPAPI.VOAP_AdapterSelect(&VOAPAPI.AdapterInfo, nullptr, Application->GetHandle());
  free(list);
  DebugPrint(3, "[ApCfg] <-- TFormMain::DetectAdapter\n");
  return static_cast<int>(count);
}

void TFormMain::StartDhcpServerThread() {
  // Creating the thread under the lock keeps it from slipping past a concurrent
  // ApJoinDhcpServerThreads swap.
  std::lock_guard<std::mutex> g(g_dhcpMutex);
  g_dhcpThreads.emplace_back(DhcpServerThread);
}

void TFormMain::InitCard() {
  DebugPrint(3, "[ApCfg] --> TFormMain::InitCard\n");
  // 1.
  if (VOAPAPI.VOAP_QueryOPMode() == 0 && (VOAPAPI.VOAP_SetOPMode(1) & 0xFF) == 0)
    DebugPrint(1, "[ApCfg] VOAP_SetOPMode(1) return FALSE\n");
  // 2.
  if (VOAPAPI.VOAP_IsZeroConfig()) VOAPAPI.VOAP_StopXpZeroConfig();
  // 3.
  for (int i = 0; i < 2; ++i)
    if (!VOAPAPI.VOAP_InitAPSettings()) DebugPrint(1, "[ApCfg] VOAP_InitAPSettings() return FALSE\n");
  // 4.
  ApplyWhenDriverReady();
  DebugPrint(3, "[ApCfg] <-- TFormMain::InitCard\n");
}

void TFormMain::ApplyWhenDriverReady() {
  ULONG state = 0;
  // A zero state means the driver is not ready, so applying the stored settings is handed to the
  // timer.
  VOAPAPI.VOAP_QueryInitialState(&state);
  if (state) {
    SetOidFromReg();
    // The DHCP thread is started here only when VOAP_GetWinOS reports 7 or more.
    if (VOAPAPI.VOAP_GetWinOS() >= 7) StartDhcpServerThread();
  } else {
    Timer_QueryInit->SetEnabled(true);
  }
}

// The timer acts as a one-shot that re-arms itself. It is disabled first and enabled again only to
// wait another tick.
void TFormMain::TimerQueryInit(TObject*) {
  ++m_nInitRetry;
  Timer_QueryInit->SetEnabled(false);
  ULONG state = 0;
  VOAPAPI.VOAP_QueryInitialState(&state);
  // After nWaitforDriverInitialized ticks, the stored settings are applied even if the driver
  // never reported ready. For example, a limit of 10 gives about ten seconds.
  if (state || m_nInitRetry == VOAPAPI.nWaitforDriverInitialized) {
    m_nInitRetry = 0;
    SetOidFromReg();
    StartDhcpServerThread();
  } else {
    Timer_QueryInit->SetEnabled(true);
  }
}

// Follows the same re-arming pattern as TimerQueryInit, with its own counter.
void TFormMain::TimerQueryAPStatusForMainInfo(TObject*) {
  ++m_nStatusRetry;
  Timer_QueryAPStatusForMainInfo->SetEnabled(false);
  // Without a status record the timer stays disabled and the wait ends.
  if (!m_pApStatus) return;
  memset(m_pApStatus, 0, sizeof(*m_pApStatus));
  VOAPAPI.VOAP_QueryApWLANStatus(m_pApStatus);
  // When the limit is reached with the access point still not reporting 0, the wait ends without
  // filling the panel.
  if (m_pApStatus->ConnectStatus == 0 || m_nStatusRetry == VOAPAPI.nWaitforDriverInitialized) {
    m_nStatusRetry = 0;
    if (m_pApStatus->ConnectStatus == 0) ShowMainFormInfo();
  } else {
    Timer_QueryAPStatusForMainInfo->SetEnabled(true);
  }
}

void TFormMain::SetOidFromReg() {
  DebugPrint(3, "[ApCfg] --> TFormMain::SetOidFromReg\n");
  // Without FormHide's records nothing is read or applied, and m_bStoredPending is left as it was.
  if (!m_pApConfig || !m_pApExtra) return;
  // 1. A record the library could not read is all zero: applied, it would restart the access
  // point without a name and open to everyone, and policy 0 would let in every station the
  // stored list keeps out.  Neither is applied then: the running access point keeps what it
  // runs, and it is not (re)started without its list; TimerGeneral tries again.
  AP_CONFIG_DATA stored;
  // Zero-filled so that a failed read leaves the all-zero record described below rather than stack
  // contents.
  memset(&stored, 0, sizeof(stored));
  const bool configRead = VOAPAPI.VOAP_ReadConfigData(&stored) != 0;
  AP_ACCESS_CONTROL_LIST acl;
  const bool listRead = ApReadStoredAccessList(acl);
  if (!configRead || !listRead) {
    // The failure is logged only on its first occurrence, not on every retry by TimerGeneral.
    if (!m_bStoredPending)
      DebugPrint(1, "[ApCfg] the stored %s cannot be read: the access point is not started or changed until it reads\n",
                 !configRead && !listRead ? "configuration and access list" : !configRead ? "configuration" : "access list");
    m_bStoredPending = true;
    // A list that reads only ever keeps stations out: it is applied at once.
    if (listRead) VOAPAPI.VOAP_Set80211ACL(&acl);
    DebugPrint(3, "[ApCfg] <-- TFormMain::SetOidFromReg\n");
    return;
  }
  // Remembered before clearing, so the panel restart below happens only on the call that ends a
  // pending state.
  const bool wasPending = m_bStoredPending;
  m_bStoredPending = false;
  // 2.
  *m_pApConfig = stored;
  VOAPAPI.VOAP_SetConfigData(m_pApConfig, m_pApExtra);
  // 3.
  VOAPAPI.VOAP_Set80211ACL(&acl);
  // 4. The length comes from the library: never more than the field holds.
  const ULONG length = m_pApConfig->SsidLength < sizeof(m_pApConfig->Ssid) ? m_pApConfig->SsidLength
                                                                           : sizeof(m_pApConfig->Ssid);
  // A reported length larger than the Ssid field is cut to the field's size before the name is
  // copied.
  m_strSSID.assign(m_pApConfig->Ssid, length);
  SetVistaWindowsProfile(m_strSSID);
  if (wasPending) {
    DebugPrint(1, "[ApCfg] the stored configuration and access list have been read and applied\n");
    // The panel follows the access point that now comes up.
    m_nStatusRetry = 0;
    Timer_QueryAPStatusForMainInfo->SetEnabled(true);
  }
  DebugPrint(3, "[ApCfg] <-- TFormMain::SetOidFromReg\n");
}

void TFormMain::SetVistaWindowsProfile(std::string ssid) {
  // The profile is set only when VOAP_GetWinOS reports 10 or more, and only for a non-empty name.
  if (VOAPAPI.VOAP_GetWinOS() < 10 || ssid.empty()) return;
  AP_CONFIG_DATA local;
  memset(&local, 0, sizeof(local));
  // This exact text is a request to take the name from the stored configuration instead of from
  // the argument.
  if (ssid == "getUpdatedSSID") {
    if (!VOAPAPI.VOAP_ReadConfigData(&local)) {
      DebugPrint(1, "[ApCfg] SetVistaWindowsProfile: the stored configuration cannot be read\n");
      return;
    }
    if (local.SsidLength > sizeof(local.Ssid)) local.SsidLength = sizeof(local.Ssid);
  } else {
    // A longer name is cut to the Ssid field, so the profile gets at most that many bytes.
    const size_t n = ssid.size() < sizeof(local.Ssid) ? ssid.size() : sizeof(local.Ssid);
    local.SsidLength = static_cast<ULONG>(n);
    memcpy(local.Ssid, ssid.data(), n);
  }
  // The flag is raised before the call, so the connect-complete message that follows hands over
  // the key.
  m_bProfilePending = 1;
  VOAPAPI.VOAP_SetVistaWindowsProfile(local.Ssid, local.SsidLength);
}

void TFormMain::OnConnectComplete(TMessage&) {
  DebugPrint(3, "[ApCfg] --> TFormMain::OnConnectComplete\n");
  // On older systems the pending flag is left untouched, since the profile is never set there.
  if (VOAPAPI.VOAP_GetWinOS() < 10) return;
  if (m_bProfilePending == 1) {
    AP_CONFIG_DATA local;
    memset(&local, 0, sizeof(local));
    if (!VOAPAPI.VOAP_ReadConfigData(&local)) {
      // Never an empty key for the profile: the next connect message hands over the stored one.
      DebugPrint(1, "[ApCfg] OnConnectComplete: the stored configuration cannot be read\n");
      return;
    }
    if (local.SsidLength > sizeof(local.Ssid)) local.SsidLength = sizeof(local.Ssid);
    // The security part starts at AP_CONFIG_SECURITY_OFFSET within the stored record and is passed
    // together with its network name.
    VOAPAPI.VOAP_SetAuthSecuKey(reinterpret_cast<const BYTE*>(&local) + AP_CONFIG_SECURITY_OFFSET, local.Ssid,
                                local.SsidLength);
  }
  // Cleared even when no profile was pending, so a stray connect message does nothing the next
  // time either.
  m_bProfilePending = 0;
}

void TFormMain::CheckSwitcherFiles() {
  const std::string dir = VoExeDir();
  // A file counts only when it can be opened for reading; the handle is closed at once.
  auto readable = [](const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE || h == nullptr) return false;
    CloseHandle(h);
    return true;
  };
  // The client's file name comes from the library. An empty name or directory counts as missing
  // without touching the file system.
  const bool client = !dir.empty() && !VOAPAPI.strUtilityFileName.empty() &&
                      readable(dir + VOAPAPI.strUtilityFileName + ".exe");
  const bool switcher = !dir.empty() && readable(dir + "RaZiza.exe");
  // The switch item stays only when both the client and the switcher are present.
  if (!(client && switcher)) {
    DebugPrint(3, "[ApCfg] CheckSwitcherFiles: client %d, switcher %d: no switch to station mode\n", client, switcher);
    // The switch item itself goes, also when its caption equals another item's (all
    // captions are empty without a language file).
    TrayPopMenu->GetItems()->Remove(ID_TRAY_SWITCH_VOCFG);
  }
}
