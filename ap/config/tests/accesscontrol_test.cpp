// The access-control window: the checks on a new address, the 16-entry limit, merging the
// stored list, Apply, and a reject policy dropping an associated station.
#include "ApAccessControlForm.h"
#include "ApAssociateListForm.h"
#include "ap_mainform_fixture.h"

namespace {

// The fixture collects every message box into boxes and wraps the window's controls in small
// steps: type and add, choose a policy, read the list box and read the stored list.
class ApAccessControl : public ApMainForm {
 protected:
  void Open() {
    // The scenario holds two associated stations; the reject test later expects the second, with
    // PSM=1, to show as "STR_ASSOCLIST_YES".
    LoadScenario(1, true, "",
                 "[Station0]\nMAC=00:1E:58:A1:00:01\nAID=1\n[Station1]\nMAC=00:26:B0:C2:00:02\nAID=2\nPSM=1\n");
    // The hook is set before the windows exist and answers IDOK, so every message from creation on
    // is recorded rather than waiting for a click.
    VclTest::OnMessageBox([this](const String& text, const String&, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
    CreateWindows();
    FormMain->BtnAccessControlClick(nullptr);
    ASSERT_TRUE(FormAccessControl->GetVisible());
  }
  // Types the address and clicks Add; the message shown, "" when none.
  std::string Add(const std::string& text) {
    // Clearing first means the returned text comes only from this click; with several messages the
    // last one is returned.
    boxes.clear();
    FormAccessControl->editMacAddress->UserSetText(text);
    FormAccessControl->BtnAddClick(nullptr);
    return boxes.empty() ? "" : boxes.back();
  }
  void Choose(int policy) {
    FormAccessControl->cbBoxAccessPolicy->UserSelect(policy);
  }
  std::vector<std::string> Listed() {
    std::vector<std::string> out;
    TStrings* items = FormAccessControl->lboxAccessList->GetItems();
    for (int i = 0; i < items->GetCount(); ++i) out.push_back(items->Get(i));
    return out;
  }
  // The buffer is zeroed before the read and returned at full size, NULs included, so tests can
  // check where each entry ends.
  std::string StoredList() {
    char text[AP_ACCESS_TEXT_BYTES];
    memset(text, 0, sizeof(text));
    VOAPAPI.VOAP_ReadAccessList(text);
    return std::string(text, sizeof(text));
  }
  std::vector<std::string> boxes;
};

TEST_F(ApAccessControl, ListButtonsShowTheirWholePicturesInsideTheWindow) {
  Open();
  TFormAccessControl* f = FormAccessControl;
  // The background picture's width is taken as the window width, the limit that no button's right
  // edge may pass.
  const int windowWidth = f->ImgBackground->GetPicture()->GetWidth();
  ASSERT_GT(windowWidth, 0);
  for (TVoImage* b : {f->BtnAdd, f->BtnDelete, f->BtnRemoveAll}) {
    SCOPED_TRACE(b->GetName());
    TPicture* picture = b->GetImage0()->GetPicture();
    EXPECT_GE(b->GetWidth(), picture->GetWidth());
    EXPECT_GE(b->GetHeight(), picture->GetHeight());
    EXPECT_LE(b->GetLeft() + b->GetWidth(), windowWidth);
  }
  EXPECT_LE(f->SysBtnClose->GetLeft() + f->SysBtnClose->GetWidth(), windowWidth);
  EXPECT_LE(f->BtnApply->GetLeft() + f->BtnApply->GetWidth(), windowWidth);
  // Pictures only: each button's hint names it.
  const CUISTR& t = FormResource->m_UIStr;
  const std::pair<TVoImage*, std::string> hints[] = {
      {f->BtnAdd, t.STR_ACControl_Add}, {f->BtnDelete, t.STR_ACControl_Delete}, {f->BtnRemoveAll, t.STR_ACControl_RemoveAll}};
  for (const auto& [b, hint] : hints) {
    SCOPED_TRACE(b->GetName());
    EXPECT_TRUE(b->GetShowHint());
    EXPECT_EQ(b->GetHint(), hint);
  }
}

TEST_F(ApAccessControl, EachNewAddressIsChecked) {
  Open();
  // Policy 1 is chosen first because policy 0 disables the address box, as the sixteen-entry test
  // shows.
  Choose(1);
  // The cases run in order: the lower-case address is added before its upper-case twin, so the
  // twin meets the duplicate check, which shows that addresses compare after conversion to upper
  // case.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"001E58A1000", "STR_InvalidMacAddress"},    // eleven digits
      {"001E58A1000G", "STR_InvalidMacAddress"},   // a letter beyond F
      {"011E58A10001", "STR_NotAccept_MulticastAddress"},
      {"FFFFFFFFFFFF", "STR_NotAccept_MulticastAddress"},
      {"000C43307200", "STR_NotAccept_OwnAddress"},
      {"001e58a10001", ""},                        // shown in upper case
      {"001E58A10001", "STR_Duplicate_MacAddress"},
      {"00A0C5000001", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Add(c.text), c.message) << c.text;
  // Entries are listed in upper case with dashes between byte pairs, whatever case was typed.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"00-1E-58-A1-00-01", "00-A0-C5-00-00-01"}));
  EXPECT_EQ(FormAccessControl->editMacAddress->GetText(), "") << "cleared after an addition";
  Add("01");
  EXPECT_EQ(FormAccessControl->editMacAddress->GetText(), "01") << "a refused address stays for correction";
}

TEST_F(ApAccessControl, SixteenEntriesDisableAddUntilOneGoes) {
  Open();
  Choose(2);
  char text[16];
  // "%02X" of 0 to 15 gives 16 distinct unicast addresses, 020000000000 to 02000000000F, which
  // fill the list exactly.
  for (int i = 0; i < 16; ++i) {
    snprintf(text, sizeof(text), "0200000000%02X", i);
    ASSERT_EQ(Add(text), "");
  }
  EXPECT_FALSE(FormAccessControl->BtnAdd->GetEnabled());
  // Deleting any one entry, here index 3, re-enables Add.
  FormAccessControl->lboxAccessList->UserSelect(3);
  FormAccessControl->BtnDeleteClick(nullptr);
  EXPECT_TRUE(FormAccessControl->BtnAdd->GetEnabled());
  EXPECT_EQ(Listed().size(), 15u);
  FormAccessControl->BtnRemoveAllClick(nullptr);
  EXPECT_TRUE(Listed().empty());
  EXPECT_TRUE(FormAccessControl->BtnAdd->GetEnabled());
  // Policy 0 greys the list and its buttons but keeps the entries.
  Add("020000000001");
  Choose(0);
  EXPECT_FALSE(FormAccessControl->lboxAccessList->GetEnabled());
  EXPECT_FALSE(FormAccessControl->editMacAddress->GetEnabled());
  EXPECT_FALSE(FormAccessControl->BtnRemoveAll->GetEnabled());
  EXPECT_EQ(Listed().size(), 1u);
}

TEST_F(ApAccessControl, ApplyStoresAndShowingAgainMergesWithinTheLimit) {
  Open();
  Choose(2);
  Add("001E58A10001");
  Add("00A0C5000001");
  FormAccessControl->OnClickApply(nullptr);
  const std::string stored = StoredList();
  // Each 12-digit address ends with a NUL, and the list ends with one more: 12 + 1 + 12 + 1 + 1 =
  // 27 bytes.
  EXPECT_EQ(stored.substr(0, 27), std::string("001E58A10001\0" "00A0C5000001\0\0", 27));
  EXPECT_EQ(FormAccessControl->m_acl.Num, 2u);
  // Showing twice without Apply duplicates nothing.
  FormAccessControl->Hide();
  FormAccessControl->Show();
  FormAccessControl->Hide();
  FormAccessControl->Show();
  EXPECT_EQ(Listed().size(), 2u);
  EXPECT_EQ(FormAccessControl->cbBoxAccessPolicy->GetItemIndex(), 2);
  // Fourteen more unapplied entries, then the stored ones would pass 16: they wait.
  FormAccessControl->BtnRemoveAllClick(nullptr);
  char text[16];
  // These sixteen entries fill the list, so on the next Show the two stored addresses would make
  // 18; they are left out and the count stays 16.
  for (int i = 0; i < 16; ++i) {
    snprintf(text, sizeof(text), "0200000000%02X", i);
    Add(text);
  }
  FormAccessControl->Hide();
  FormAccessControl->Show();
  EXPECT_EQ(Listed().size(), 16u);
  // Apply with a policy and no entries stores policy 0 after the message.
  FormAccessControl->BtnRemoveAllClick(nullptr);
  // Cleared so that the expected single message comes from this Apply alone.
  boxes.clear();
  FormAccessControl->OnClickApply(nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{"STR_NoACList"});
  EXPECT_EQ(FormAccessControl->m_nPolicy, 0);
  EXPECT_EQ(FormAccessControl->cbBoxAccessPolicy->GetItemIndex(), 0);
  char policy[AP_ACCESS_TEXT_BYTES];
  memset(policy, 0, sizeof(policy));
  VOAPAPI.VOAP_ReadAccessPolicy(policy);
  EXPECT_STREQ(policy, "0");
  // A first byte of NUL means the stored list is empty after the forced policy 0.
  EXPECT_EQ(StoredList()[0], '\0');
}

TEST_F(ApAccessControl, RejectPolicyDropsAnAssociatedStationAtOnce) {
  Open();
  Run(1000);  // the access point is up
  FormMain->BtnAssociateListClick(nullptr);
  TListItems* rows = FormAssociateList->lvAssocList->GetItems();
  ASSERT_EQ(rows->GetCount(), 2);
  EXPECT_EQ(rows->GetItem(0)->GetCaption(), "00-1E-58-A1-00-01");
  EXPECT_EQ(rows->GetItem(1)->GetSubItems()->Get(1), "STR_ASSOCLIST_YES");
  Choose(2);
  Add("001E58A10001");
  FormAccessControl->OnClickApply(nullptr);
  Run(2000);  // the station list's next refresh
  ASSERT_EQ(rows->GetCount(), 1);
  EXPECT_EQ(rows->GetItem(0)->GetCaption(), "00-26-B0-C2-00-02");
  // The stored policy is applied again at every start.
  TearDown();
  Sim<decltype(&SIM_ReloadState)>("SIM_ReloadState")();
  ClearCallLog();
  Open();
  // The restart must set the stored policy 2 and its one entry on the device again.
  EXPECT_NE(CallLog().find("VOAP_Set80211ACL()\n  policy=2 entries=1"), std::string::npos) << CallLog();
}

}  // namespace
