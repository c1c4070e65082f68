/*
 * Builds the MAC access-control window and keeps its policy box and address list in step with the
 * access-control list the library stores. The constructor lays out and skins the controls and
 * wires each event to a method, and FormCreate fills the policy box with items carrying the data
 * values 0, 1 and 2. Each showing reads the stored configuration and list into m_acl, selects the
 * stored policy and merges the stored addresses into the list box. Add, Delete and Remove All
 * change only the list box, and UpdateControls enables the list controls only while the policy is
 * nonzero. OnClickApply rebuilds m_acl from the list box and passes the policy, a text form of the
 * list and the list itself to the library.
 */
#include "ApAccessControlForm.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "ApCommon.h"
#include "ApHideForm.h"
#include "ApMainForm.h"
#include "ApResourceForm.h"
#include "VoCommon.h"
#include "VoCommonVcl.h"

TFormAccessControl* FormAccessControl = nullptr;

namespace {

// Builds a push-button picture control on the form. The normal picture is set only when it is
// present, while the down and disabled pictures go into slots 1 and 3 as given, whether null or
// not.
TVoImage* MakeImageButton(TFormAccessControl* form, const char* name, int left, int top, int width, int height,
                          TImage* normal, TImage* down, TImage* disabled, TNotifyEvent click) {
  auto* b = new TVoImage(form);
  b->SetName(name);
  b->SetParent(form);
  b->SetBounds(left, top, width, height);
  b->ImageStyle = gsPushButton;
  b->ImageSource = gsrcImage;
  b->SetCursor(crHandPoint);
  if (normal) b->SetImage0(normal);
  b->SetImage(1, down);
  b->SetImage(3, disabled);
  b->OnClick = std::move(click);
  return b;
}

TLabel* MakeLabel(TFormAccessControl* form, const char* name, int left, int top) {
  return NewTextLabel(form, form, name, left, top, "");
}

// Returns an upper-case copy for the case-blind comparisons in Listed. Each char is passed to
// toupper as unsigned char because toupper on a negative char value is undefined.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

// Shows text in the system message box over the application window, with the common message title.
void Message(const std::string& text) {
  ShowSystemMessageBox(text, Application->GetHandle(), ApTexts().STR_BRIMMAR_MESSAGE, 0);
}

}  // namespace

TFormAccessControl::TFormAccessControl(TComponent* AOwner) : TFormBase(AOwner) {
  SetName("FormAccessControl");
  // The window takes its background's 400 x 380; the list buttons (35 x 38 pictures) stand
  // in a column right of the list.
  SetClientWidth(400);
  SetClientHeight(380);
  lblTitle->SetWidth(353);
  // The configuration record is shared with the hidden form. Without FormHide, m_pApConfig stays
  // null and ReadConfigFromRegistry skips reading the record.
  if (FormHide) {
    m_pApConfig = FormHide->pApConfigData;
    m_pApExtra = FormHide->pApConfigExtra;
  }
  TFormResource* r = FormResource;
  // Reads one picture from the resource form through a member pointer, or gives null when
  // FormResource is not set. A missing resource form therefore leaves the buttons without pictures
  // instead of dereferencing null.
  auto img = [r](TImage* TFormResource::*m) { return r ? r->*m : nullptr; };
  SysBtnClose = MakeImageButton(this, "SysBtnClose", 370, 8, 16, 16, img(&TFormResource::ImgBtnAccessControlFormClose_Normal),
                                img(&TFormResource::ImgBtnAccessControlFormClose_Down), nullptr,
                                [this](TObject* s) { SysBtnCloseClick(s); });
  CloseControl = SysBtnClose;  // the desktop's close runs the window's own
  SysBtnClose->SetShowHint(true);
  lblAccessPolicyTxt = MakeLabel(this, "lblAccessPolicyTxt", 16, 48);
  cbBoxAccessPolicy = new TComboBox(this);
  cbBoxAccessPolicy->SetName("cbBoxAccessPolicy");
  cbBoxAccessPolicy->SetParent(this);
  cbBoxAccessPolicy->SetBounds(120, 44, 200, 21);
  // A drop-down list takes no typed text, so the selection is one of the items FormCreate adds, or
  // none.
  cbBoxAccessPolicy->SetStyle(csDropDownList);
  cbBoxAccessPolicy->OnChange = [this](TObject* s) { OnSelectAccessPolicy(s); };
  lblMacAddressTxt = MakeLabel(this, "lblMacAddressTxt", 16, 80);
  editMacAddress = new TEdit(this);
  editMacAddress->SetName("editMacAddress");
  editMacAddress->SetParent(this);
  editMacAddress->SetBounds(120, 76, 200, 21);
  // Upper-case input matches the upper-case form of the listed entries.
  editMacAddress->SetCharCase(ecUpperCase);
  editMacAddress->OnChange = [this](TObject* s) { OnChangeMacAddress(s); };
  lboxAccessList = new TListBox(this);
  lboxAccessList->SetName("lboxAccessList");
  lboxAccessList->SetParent(this);
  lboxAccessList->SetBounds(16, 108, 304, 220);
  BtnAdd = MakeImageButton(this, "BtnAdd", 340, 108, 35, 38, img(&TFormResource::ImgBtnAdd_Normal),
                           img(&TFormResource::ImgBtnAdd_Down), img(&TFormResource::ImgBtnAdd_Disabled),
                           [this](TObject* s) { BtnAddClick(s); });
  BtnDelete = MakeImageButton(this, "BtnDelete", 340, 154, 35, 38, img(&TFormResource::ImgBtnDelete_Normal),
                              img(&TFormResource::ImgBtnDelete_Down), img(&TFormResource::ImgBtnDelete_Disabled),
                              [this](TObject* s) { BtnDeleteClick(s); });
  BtnRemoveAll = MakeImageButton(this, "BtnRemoveAll", 340, 200, 35, 38, img(&TFormResource::ImgBtnRemoveAll_Normal),
                                 img(&TFormResource::ImgBtnRemoveAll_Down),
                                 img(&TFormResource::ImgBtnRemoveAll_Disabled), [this](TObject* s) { BtnRemoveAllClick(s); });
  BtnApply = new TButton(this);
  BtnApply->SetName("BtnApply");
  BtnApply->SetParent(this);
  BtnApply->SetBounds(295, 340, 80, 25);
  BtnApply->OnClick = [this](TObject* s) { OnClickApply(s); };

  // Skin
  if (r && r->ImgAccessControlFormBG) ImgBackground->GetPicture()->Assign(r->ImgAccessControlFormBG->GetPicture());
  const CUISTR& t = ApTexts();
  SysBtnClose->SetHint(t.STR_BtnHintClose);
  // The list buttons are pictures only: their hints name them.
  BtnAdd->SetHint(t.STR_ACControl_Add);
  BtnDelete->SetHint(t.STR_ACControl_Delete);
  BtnRemoveAll->SetHint(t.STR_ACControl_RemoveAll);
  for (TControl* b : {static_cast<TControl*>(BtnAdd), static_cast<TControl*>(BtnDelete), static_cast<TControl*>(BtnRemoveAll)})
    b->SetShowHint(true);
  // Each key pairs a skin layout entry with the control it places. The call comes after every
  // control has its default bounds.
  ApApplySkinLayout("AccessControlForm",
                    {{"SysBtnCloseVisPos", SysBtnClose},       {"LabelAccessPolicyVisPos", lblAccessPolicyTxt},
                     {"ComboAccessPolicyVisPos", cbBoxAccessPolicy}, {"LabelMacAddrVisPos", lblMacAddressTxt},
                     {"EditMacAddrVisPos", editMacAddress},    {"ListACLVisPos", lboxAccessList},
                     {"BtnAddVisPos", BtnAdd},                 {"BtnDelVisPos", BtnDelete},
                     {"BtnRemoveAllVisPos", BtnRemoveAll},     {"BtnApplyVisPos", BtnApply}});
  lblTitle->SetText(t.STR_BtnHintAccessControl);
  lblAccessPolicyTxt->SetText(t.STR_ACPolicy);
  lblMacAddressTxt->SetText(t.STR_ACControl_MacAddr);
  BtnApply->SetText(t.STR_ACControl_Apply);

  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

// Twelve characters hold a MAC address as hex digits without separators. The items carry the data
// 0, 1 and 2, which FormShow matches against the stored policy and OnSelectAccessPolicy reads back
// into m_nPolicy.
void TFormAccessControl::FormCreate(TObject* Sender) {
  TFormBase::FormCreate(Sender);
  editMacAddress->SetMaxLength(12);
  const CUISTR& t = ApTexts();
  ComboAddItem(cbBoxAccessPolicy, t.STR_ACPolicy_NotUse, 0);
  ComboAddItem(cbBoxAccessPolicy, t.STR_ACPolicy_AllowAll, 1);
  ComboAddItem(cbBoxAccessPolicy, t.STR_ACPolicy_RejectAll, 2);
}

void TFormAccessControl::ReadConfigFromRegistry() {
  if (m_pApConfig) {
    // The record is zeroed first, so fields the read does not fill keep nothing from an earlier
    // showing.
    memset(m_pApConfig, 0, sizeof(*m_pApConfig));
    VOAPAPI.VOAP_ReadConfigData(m_pApConfig);
  }
  // m_acl receives the stored policy and entries whether or not the record read above took place.
  ApReadStoredAccessList(m_acl);
}

// True when text equals a list item ignoring case, so "aa-bb-cc-dd-ee-ff" matches a listed
// "AA-BB-CC-DD-EE-FF".
bool TFormAccessControl::Listed(const std::string& text) const {
  const std::string upper = Upper(text);
  TStrings* items = lboxAccessList->GetItems();
  for (int i = 0; i < items->GetCount(); ++i)
    if (Upper(items->Get(i)) == upper) return true;
  return false;
}

bool TFormAccessControl::AppendAddress(const std::string& text) {
  // Refuses without adding when the text is already listed or the list already holds
  // AP_ACL_USED_ENTRIES items.
  if (Listed(text) || lboxAccessList->GetItems()->GetCount() >= AP_ACL_USED_ENTRIES) return false;
  lboxAccessList->GetItems()->Add(text);
  return true;
}

void TFormAccessControl::FormShow(TObject*) {
  DebugPrint(3, "[ApCfg] --> TFormAccessControl::FormShow\n");
  // 1., 2.
  editMacAddress->SetText("");
  ReadConfigFromRegistry();
  // 3. A policy that names no item (the library's own number) shows as "not used".
  int index = ComboIndexOfData(cbBoxAccessPolicy, static_cast<int32_t>(m_acl.Policy));
  cbBoxAccessPolicy->SetItemIndex(index >= 0 ? index : 0);
  // 4. Stored entries join those listed, while the list has room.
  const ULONG n = m_acl.Num < AP_ACL_USED_ENTRIES ? m_acl.Num : AP_ACL_USED_ENTRIES;
  // AppendAddress drops duplicates, so an address that is both listed and stored shows once.
  for (ULONG i = 0; i < n; ++i) AppendAddress(FormatMacDashes(m_acl.Entry[i].Addr));
  // 5.
  OnSelectAccessPolicy(this);
}

void TFormAccessControl::OnSelectAccessPolicy(TObject*) {
  int32_t policy = 0;
  // The selected item's data (0, 1 or 2) becomes m_nPolicy, and the controls follow it.
  ComboItemData(cbBoxAccessPolicy, cbBoxAccessPolicy->GetItemIndex(), &policy);
  m_nPolicy = policy;
  UpdateControls();
}

// Copies the edit's text into m_strMacAddress on each change. BtnAddClick validates this copy, not
// the edit.
void TFormAccessControl::OnChangeMacAddress(TObject*) { m_strMacAddress = editMacAddress->GetText(); }

void TFormAccessControl::UpdateControls() {
  // Policy 0 disables the list, the edit and all three list buttons; any other policy enables
  // them.
  const bool on = m_nPolicy != 0;
  for (TControl* c : {static_cast<TControl*>(lboxAccessList), static_cast<TControl*>(editMacAddress),
                      static_cast<TControl*>(BtnAdd), static_cast<TControl*>(BtnDelete),
                      static_cast<TControl*>(BtnRemoveAll)})
    c->SetEnabled(on);
  // A full list keeps Add disabled even while a policy is set.
  if (on && lboxAccessList->GetItems()->GetCount() >= AP_ACL_USED_ENTRIES) BtnAdd->SetEnabled(false);
}

void TFormAccessControl::BtnAddClick(TObject*) {
  const std::string& text = m_strMacAddress;
  // 1.
  if (text.size() != 12 || !IsHexString(text)) {
    Message(ApTexts().STR_InvalidMacAddress);
    return;
  }
  BYTE mac[6];
  // Fills mac with six bytes, so "00112233445A" gives 00 11 22 33 44 5A.
  HexStringToBytes(text.c_str(), mac, 6);
  // 2.
  if (mac[0] & 1) {
    Message(ApTexts().STR_NotAccept_MulticastAddress);
    return;
  }
  // 3.
  BYTE own[6];
  memset(own, 0, sizeof(own));
  // own is zeroed before the library fills it with the access point's address, which is never
  // added to the list.
  VOAPAPI.VOAP_GetMacAddrs(own);
  if (memcmp(mac, own, 6) == 0) {
    Message(ApTexts().STR_NotAccept_OwnAddress);
    return;
  }
  // 4.
  const std::string formatted = FormatMacDashes(mac);
  if (Listed(formatted)) {
    Message(ApTexts().STR_Duplicate_MacAddress);
    return;
  }
  // 5.
  AppendAddress(formatted);
  editMacAddress->SetText("");
  // Adding the last free entry disables Add at once, without waiting for UpdateControls.
  if (lboxAccessList->GetItems()->GetCount() >= AP_ACL_USED_ENTRIES) BtnAdd->SetEnabled(false);
}

void TFormAccessControl::BtnDeleteClick(TObject*) {
  const int index = lboxAccessList->GetItemIndex();
  // With no selection (-1) or an index past the end, nothing is deleted.
  if (index < 0 || index >= lboxAccessList->GetItems()->GetCount()) return;
  lboxAccessList->GetItems()->Delete(index);
  // Deleting from a full list frees a place, so Add is enabled again.
  if (lboxAccessList->GetItems()->GetCount() < AP_ACL_USED_ENTRIES) BtnAdd->SetEnabled(true);
}

void TFormAccessControl::BtnRemoveAllClick(TObject*) {
  lboxAccessList->Clear();
  // An emptied list has room, so Add is enabled.
  BtnAdd->SetEnabled(true);
}

void TFormAccessControl::OnClickApply(TObject*) {
  DebugPrint(3, "[ApCfg] --> TFormAccessControl::OnClickApply\n");
  TStrings* items = lboxAccessList->GetItems();
  // 1.
  if (m_nPolicy != 0 && items->GetCount() == 0) {
    Message(ApTexts().STR_NoACList);
    m_nPolicy = 0;
    cbBoxAccessPolicy->SetItemIndex(0);
    UpdateControls();
  }
  // 2.
  VOAPAPI.VOAP_WriteAccessPolicy(static_cast<ULONG>(m_nPolicy));
  // 3.
  char text[AP_ACCESS_TEXT_BYTES];
  // text collects the addresses as 12-digit strings 13 bytes apart. The byte after each string
  // stays zero from this memset.
  memset(text, 0, sizeof(text));
  // m_acl is rebuilt from the list box alone, so stored entries that were deleted here are
  // dropped.
  memset(&m_acl, 0, sizeof(m_acl));
  m_acl.Policy = static_cast<ULONG>(m_nPolicy);
  // 4. Never more than the window's 16 entries go to the library.
  if (m_nPolicy != 0) {
    const int n = items->GetCount() < AP_ACL_USED_ENTRIES ? items->GetCount() : AP_ACL_USED_ENTRIES;
    for (int i = 0; i < n; ++i) {
      std::string digits;
      // Strips the dashes, so "00-11-22-33-44-5A" becomes "00112233445A".
      for (char c : items->Get(i))
        if (c != '-') digits += c;
      // An item that does not yield 12 digits is skipped without taking an entry slot. Num
      // therefore counts only the entries written, and the kept ones stay packed.
      if (digits.size() != 12) continue;
      HexStringToBytes(digits.c_str(), m_acl.Entry[m_acl.Num].Addr, 6);
      // Entry Num starts at byte 13 × Num, so the second address goes to bytes 13 to 24.
      memcpy(text + 13 * m_acl.Num, digits.data(), 12);
      ++m_acl.Num;
    }
  }
  // 5.
  VOAPAPI.VOAP_WriteAccessList(text, 13 * m_acl.Num + 1);
  // Runs after the text list is stored. The length given to that write covers each 13-byte slot
  // plus one final zero byte, e.g. 27 for two entries and 1 for none. m_acl then goes to
  // VOAP_Set80211ACL with the same policy and addresses.
  VOAPAPI.VOAP_Set80211ACL(&m_acl);
}

void TFormAccessControl::SysBtnCloseClick(TObject*) { Close(); }
