// The 802.11n settings window and its block-ack pages against the simulated driver (and, for
// the replies the driver never gives, a replaced export).
#include <algorithm>
#include <cstring>
#include <memory>

#include "AdvancedTestFrame.h"
#include "Setting80211nForm.h"
#include "advanced_fixture.h"

namespace {

// The BSSID of the access point that ConnectHt adds, in the six-byte form a block-ack request
// takes; the pages show it as "00-1C-F0-10-00-0A".
const UCHAR kHtAp[6] = {0x00, 0x1C, 0xF0, 0x10, 0x00, 0x0A};

// Each test builds its own window through Begin. TearDown clears the global pointer before the
// form is destroyed, so the global never points at a freed window. It also turns the engineering
// setting off so the next test starts from the default.
class Dot11nTest : public AdvancedTest {
 protected:
  // The engineering setting is chosen before the window is made. The log is cleared last, so a
  // test's call checks see only what happens after Begin.
  void Begin(bool engineering = true) {
    StartWith();
    VOWLAPI.bACKPolicyCoexMode11nPage = engineering ? 1 : 0;
    form_ = std::make_unique<TForm80211nSetting>(nullptr);
    // The global is pointed at this instance so code that finds the window through
    // Form80211nSetting, as the test page's button does, opens this same window.
    Form80211nSetting = form_.get();
    ClearLog();
  }
  void TearDown() override {
    Form80211nSetting = nullptr;
    form_.reset();
    VOWLAPI.bACKPolicyCoexMode11nPage = 0;
    AdvancedTest::TearDown();
  }
  TFrame80211nSetting* Page() { return form_->Frame80211nSetting; }
  // An association with the scenario's 802.11n access point.
  void ConnectHt() {
    Tick(5000);  // the main window's reconnect after its start has run
    // The network's BSSID matches kHtAp, so the peer lists and the tables later show that access
    // point.
    ASSERT_EQ(Export<int (*)(const char*)>("SIM_AddNetwork")(
                  "SSID=CorvaneHT;BSSID=00:1C:F0:10:00:0A;Channel=6;Signal=-45;Security=Open;N=1"),
              1);
    WLANPROFILE p = MakeProfile("HT");
    // "CorvaneHT" is nine characters, and the profile names the same SSID the simulated network
    // advertises. The following three-second tick gives the association time to run.
    p.SSID.SsidLength = 9;
    memcpy(p.SSID.Ssid, "CorvaneHT", 9);
    Export<int (*)(const WLANPROFILE*)>("VOWL_SetWLANProfile")(&p);
    Tick(3000);
  }
  // The rows of a table: caption and the eight TID texts.
  static std::vector<std::string> Rows(TListView* lv) {
    // A row reads like "00-1C-F0-01-02-03 64 - 8 - - - - -": the MAC caption, then each subitem
    // after a space, with "-" for a TID that has no session.
    std::vector<std::string> out;
    for (int i = 0; i < lv->GetItems()->GetCount(); ++i) {
      TListItem* it = lv->GetItems()->GetItem(i);
      std::string row = it->GetCaption();
      for (int t = 0; t < it->GetSubItems()->GetCount(); ++t) row += " " + it->GetSubItems()->Get(t);
      out.push_back(row);
    }
    return out;
  }
  // Captions only, for the peer lists, whose rows carry just a MAC.
  static std::vector<std::string> Captions(TListView* lv) {
    std::vector<std::string> out;
    for (int i = 0; i < lv->GetItems()->GetCount(); ++i) out.push_back(lv->GetItems()->GetItem(i)->GetCaption());
    return out;
  }
  std::unique_ptr<TForm80211nSetting> form_;
};

// Replies the simulated driver never gives, for the page's clamps and table rules.
BA_TABLE g_table;
// The whole of g_table is copied and success is always reported. A test therefore sets the table,
// including its two valid flags, before the next timer tick reads it.
int FakeQueryBATable(BA_TABLE* t) {
  *t = g_table;
  return 1;
}
std::vector<UCHAR> g_reply;
ULONG g_returned = 0;
// At most `length` bytes of g_reply are copied, but g_returned is reported on its own. A test can
// therefore claim fewer bytes than it wrote, which the clamp cases rely on.
int FakePeerQuery(ULONG, void* buffer, ULONG length, ULONG* returned) {
  memcpy(buffer, g_reply.data(), std::min<size_t>(g_reply.size(), length));
  *returned = g_returned;
  return 1;
}

}  // namespace

TEST(BlockAckCapability, TheStoredWordPacksTheControlsFields) {
  // Each case lists the BA_CAPABILITY fields in declaration order, as aggregate initialisation
  // takes them, next to the word PackBACapBits must return.
  const struct { const char* name; BA_CAPABILITY c; uint32_t bits; } cases[] = {
      {"defaults", {32, 32, 2, 0, 0, 0, 3, 0}, 0x03042020},
      {"aggregation, auto, density 7, dynamic", {64, 16, 1, 7, 0, 0, 1, 1}, 0x013B1040},
      // The A-MSDU size bit is kept only with A-MSDU on.
      {"A-MSDU off with 7935", {32, 32, 1, 0, 0, 1, 0, 0}, 0x00022020},
      {"A-MSDU on with 7935", {32, 32, 1, 0, 1, 1, 0, 0}, 0x00C22020},
  };
  for (const auto& c : cases) EXPECT_EQ(PackBACapBits(c.c), c.bits) << c.name;
}

// Each case stores a word, then shows the window so the page loads it, and checks the controls.
// After clearing the log it presses Apply and expects exactly one VOWL_SetBACap call. Closing at
// the end of the loop makes the next Show enter the page again.
TEST_F(Dot11nTest, AStoredWordShowsAndTheNextApplySendsTheDriversValues) {
  Begin();
  auto write = Export<int (*)(ULONG)>("VOWL_WriteBACap");
  const struct {
    const char* name;
    ULONG stored;
    bool amsdu, max7935, mpdu, autoBa;
    int density;
    // A pointer to member, so each case names which of the three SMPS radio buttons must be the
    // checked one.
    TRadioButton* TFrame80211nSetting::*smps;
    const char* sent;
  } cases[] = {
      // Aggregation value 2 is off; SMPS 2 shows as "SM enable", which is sent as 3.
      {"aggregation 2, SMPS 2", 0x02042010, false, false, false, false, 0, &TFrame80211nSetting::rBtnSMEnable,
       "VOWL_SetBACap(win=16/32, mpdu=2, density=0, amsdu=0, size=0, smps=3, auto=0)"},
      // A size bit without A-MSDU shows 3839 and is sent as 0.
      {"size bit without A-MSDU", 0x00AB4040, false, false, true, true, 5, &TFrame80211nSetting::rBtnStaticSMPS,
       "VOWL_SetBACap(win=64/64, mpdu=1, density=5, amsdu=0, size=0, smps=0, auto=1)"},
      {"A-MSDU 7935, dynamic", 0x01C22020, true, true, true, false, 0, &TFrame80211nSetting::rBtnDynamicSMPS,
       "VOWL_SetBACap(win=32/32, mpdu=1, density=0, amsdu=1, size=1, smps=1, auto=0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(write(c.stored), 1);
    form_->Show();
    EXPECT_EQ(Page()->chBoxAMSDU->GetChecked(), c.amsdu);
    EXPECT_EQ(Page()->rBtnMax7935->GetChecked(), c.max7935);
    EXPECT_EQ(Page()->chBoxMPDU->GetChecked(), c.mpdu);
    EXPECT_EQ(Page()->rBtnAuto->GetChecked(), c.autoBa);
    EXPECT_EQ(Page()->cBoxMpduDensity->GetItemIndex(), c.density);
    EXPECT_TRUE((Page()->*c.smps)->GetChecked());
    ClearLog();
    Page()->btnApply->Click();
    EXPECT_EQ(CallsOf("VOWL_SetBACap"), std::vector<std::string>{c.sent});
    form_->Close();
  }
}

TEST_F(Dot11nTest, ControlStatesFollowTheBoxesAndTheModeSetting) {
  Begin();
  form_->Show();
  Page()->chBoxMPDU->SetChecked(true);
  Page()->rBtnManual->SetChecked(true);
  Page()->btnApply->Click();
  EXPECT_TRUE(Page()->btnAddOrigi->GetEnabled());
  EXPECT_TRUE(Page()->cBoxMpduDensity->GetEnabled());
  // Selecting Auto alone changes nothing until Apply.
  Page()->rBtnAuto->SetChecked(true);
  EXPECT_TRUE(Page()->btnDeleteRecip->GetEnabled());
  Page()->btnApply->Click();
  for (TButton* b : {Page()->btnAddOrigi, Page()->btnDeleteOrigi, Page()->btnAddRecip, Page()->btnDeleteRecip})
    EXPECT_FALSE(b->GetEnabled()) << b->GetName();
  EXPECT_TRUE(Page()->rBtnAuto->GetEnabled());
  // Unlike the Auto choice, the boxes act at once: unticking MPDU disables the Auto radio and the
  // density label, and ticking A-MSDU enables the 7935 size choice, all without Apply.
  Page()->chBoxMPDU->SetChecked(false);
  EXPECT_FALSE(Page()->rBtnAuto->GetEnabled());
  EXPECT_FALSE(Page()->lblMpduDensity->GetEnabled());
  Page()->chBoxAMSDU->SetChecked(true);
  EXPECT_TRUE(Page()->rBtnMax7935->GetEnabled());
  EXPECT_FALSE(Page()->btnDeleteAllOrigi->GetVisible());
}

// Every capability control is set and applied. The policy box and the coexistence mode are then
// changed, and those changes are sent without Apply.
TEST_F(Dot11nTest, EverySettingSurvivesClosingReopeningAndARestart) {
  Begin();
  form_->Show();
  // No stored policy: all four written as 1 and ticked.
  EXPECT_TRUE(Logged("VOWL_WriteAckPolicy(1, 1, 1, 1)"));
  EXPECT_TRUE(Page()->chBoxACVO->GetChecked());
  Page()->chBoxAMSDU->SetChecked(true);
  Page()->rBtnMax7935->SetChecked(true);
  Page()->chBoxMPDU->SetChecked(true);
  Page()->rBtnAuto->SetChecked(true);
  Page()->cBoxMpduDensity->SetItemIndex(6);
  Page()->rBtnDynamicSMPS->SetChecked(true);
  Page()->btnApply->Click();
  ClearLog();
  // Unticking one box both stores and sends the four values, store first; the unticked box shows
  // as the second value.
  Page()->chBoxACBK->SetChecked(false);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"VOWL_WriteAckPolicy(1, 0, 1, 1)", "VOWL_SetAckPolicy(1, 0, 1, 1)"}));
  // The coexistence mode is sent as soon as the user picks it.
  Page()->cBoxTGnWiFi->UserSelect(10);
  EXPECT_TRUE(Logged("VOWL_SetCoexMode(2x2 SS)"));

  // Run twice: after a plain reopen, and after the simulator reloads its saved state. The second
  // run proves the values come from storage, not from the still-open window.
  auto check = [this](const char* when) {
    SCOPED_TRACE(when);
    // Unsaved changes are dropped by entering the page again.
    Page()->rBtnStaticSMPS->SetChecked(true);
    Page()->cBoxMpduDensity->SetItemIndex(1);
    form_->Close();
    Tick(1000);
    form_->Show();
    EXPECT_TRUE(Page()->chBoxAMSDU->GetChecked());
    EXPECT_TRUE(Page()->rBtnMax7935->GetChecked());
    EXPECT_TRUE(Page()->chBoxMPDU->GetChecked());
    EXPECT_TRUE(Page()->rBtnAuto->GetChecked());
    EXPECT_EQ(Page()->cBoxMpduDensity->GetItemIndex(), 6);
    EXPECT_TRUE(Page()->rBtnDynamicSMPS->GetChecked());
    EXPECT_TRUE(Page()->chBoxACBE->GetChecked());
    EXPECT_FALSE(Page()->chBoxACBK->GetChecked());
    EXPECT_TRUE(Page()->chBoxACVI->GetChecked());
  };
  check("reopened");
  ASSERT_EQ(Export<int (*)()>("SIM_ReloadState")(), 1);
  check("after a restart");
  // The driver's live capability holds density 6 and SMPS 1, so Apply reached the driver. Dynamic
  // SMPS is sent as 1, as in the earlier case "A-MSDU 7935, dynamic".
  BA_CAPABILITY live;
  ASSERT_EQ(Export<int (*)(BA_CAPABILITY*)>("VOWL_QueryBACap")(&live), 1);
  EXPECT_EQ(live.MpduDensity, 6);
  EXPECT_EQ(live.SmpsMode, 1);
}

TEST_F(Dot11nTest, AFailedQueryChangesNothing) {
  Begin();
  form_->Show();
  Page()->chBoxMPDU->SetChecked(true);
  Page()->cBoxMpduDensity->SetItemIndex(3);
  // With the stored word unreadable, reopening keeps the unsaved density 3 and MPDU tick as they
  // were, and nothing is written or sent.
  sim.FailExport("VOWL_ReadBACap", 0);
  ClearLog();
  form_->Close();
  form_->Show();
  EXPECT_TRUE(Page()->chBoxMPDU->GetChecked());
  EXPECT_EQ(Page()->cBoxMpduDensity->GetItemIndex(), 3);
  EXPECT_TRUE(CallsOf("VOWL_SetBACap").empty());
  EXPECT_TRUE(CallsOf("VOWL_WriteBACap").empty());

  // A failed table query leaves the rows.
  ConnectHt();
  // A session is added straight through the export rather than the add page; one tick later the
  // timer's table query shows its row.
  Page()->rBtnManual->SetChecked(true);
  Page()->btnApply->Click();
  BA_REQUEST r{};
  memcpy(r.MacAddr, kHtAp, 6);
  r.WindowSize = 8;
  ASSERT_EQ(Export<int (*)(BA_REQUEST)>("VOWL_AddIMMEBA")(r), 1);
  Tick(1000);
  ASSERT_EQ(Rows(Page()->lvOriginatorList).size(), 1u);
  // With the table query failing, dropping the link does not clear the row: the last good table
  // stays shown.
  sim.FailExport("VOWL_QueryBATable", 0);
  Export<int (*)()>("VOWL_Disassociate")();
  Tick(1000);
  EXPECT_EQ(Rows(Page()->lvOriginatorList).size(), 1u);
}

TEST_F(Dot11nTest, TableRowsShowTheTidsOfEachSessionAndAnInvalidTableIsEmpty) {
  Begin();
  // Zeroing first leaves every other slot with a zero bitmap, which yields no row. Only originator
  // slot 0 (bitmap 0x05, so TIDs 0 and 2) and recipient slot 31 (bitmap 0x80, so TID 7) produce
  // rows.
  memset(&g_table, 0, sizeof g_table);
  const UCHAR a[6] = {0, 0x1C, 0xF0, 1, 2, 3}, b[6] = {0, 0x1C, 0xF0, 4, 5, 6};
  memcpy(g_table.Originator[0].MacAddr, a, 6);
  g_table.Originator[0].TIDBitmap = 0x05;
  g_table.Originator[0].TidValue[0] = 64;
  g_table.Originator[0].TidValue[1] = 99;  // no session: not shown
  g_table.Originator[0].TidValue[2] = 8;
  memcpy(g_table.Originator[3].MacAddr, b, 6);  // bitmap 0: no row
  memcpy(g_table.Recipient[31].MacAddr, b, 6);
  g_table.Recipient[31].TIDBitmap = 0x80;
  g_table.Recipient[31].TidValue[7] = 16;
  g_table.OriginatorValid = g_table.RecipientValid = 1;
  // The query is replaced through the VOWLAPI slot and put back at the end, so later tests see the
  // simulated driver again.
  auto* original = VOWLAPI.VOWL_QueryBATable.get();
  VOWLAPI.VOWL_QueryBATable = &FakeQueryBATable;
  form_->Show();
  Tick(1000);
  EXPECT_EQ(Rows(Page()->lvOriginatorList), std::vector<std::string>{"00-1C-F0-01-02-03 64 - 8 - - - - -"});
  EXPECT_EQ(Rows(Page()->lvRecipientList), std::vector<std::string>{"00-1C-F0-04-05-06 - - - - - - - 16"});
  // Clearing only the recipient valid flag empties that table on the next tick, while the
  // originator rows stay.
  g_table.RecipientValid = 0;
  Tick(1000);
  EXPECT_TRUE(Rows(Page()->lvRecipientList).empty());
  EXPECT_EQ(Rows(Page()->lvOriginatorList).size(), 1u);
  VOWLAPI.VOWL_QueryBATable = original;
}

TEST_F(Dot11nTest, AddAndDeleteSessionsWithTheAssociatedAccessPoint) {
  Begin();
  ConnectHt();
  form_->Show();
  Page()->chBoxMPDU->SetChecked(true);
  Page()->rBtnManual->SetChecked(true);
  Page()->btnApply->Click();  // the window limits stay the driver's 32
  TFrameAddBlockAck* add = form_->FrameAddBlockAck;
  TFrameDeleteBlockAck* del = form_->FrameDeleteBlockAck;

  // Originator, TID 2, window "300": the low 8 bits (44), limited by the driver to 32.
  Page()->btnAddOrigi->Click();
  // Add swaps the window's current frame to the add page. The 802.11n page is hidden but not left,
  // so its table timer keeps running.
  EXPECT_EQ(form_->pCurFrame, add);
  EXPECT_TRUE(add->GetVisible());
  EXPECT_FALSE(Page()->GetVisible());
  EXPECT_TRUE(Page()->TimerQueryBATable->GetEnabled());  // the 802.11n page was not left
  EXPECT_EQ(Captions(add->lvAvailBssidList), std::vector<std::string>{"00-1C-F0-10-00-0A"});
  add->lvAvailBssidList->SetItemIndex(0);
  add->cBoxTID->SetItemIndex(2);
  add->editLimitBAWindowSize->SetText("300");
  ClearLog();
  add->btnOK->Click();
  EXPECT_EQ(CallsOf("VOWL_AddIMMEBA"),
            std::vector<std::string>{"VOWL_AddIMMEBA(originator, 00:1C:F0:10:00:0A, tid=2, win=44, all=0)"});
  EXPECT_EQ(form_->pCurFrame, Page());
  EXPECT_TRUE(Page()->GetVisible());
  EXPECT_FALSE(add->GetVisible());
  // Recipient, "abc" sends 32; the TID and the text keep their values between uses.
  Page()->btnAddRecip->Click();
  add->lvAvailBssidList->SetItemIndex(0);
  EXPECT_EQ(add->cBoxTID->GetItemIndex(), 2);
  add->editLimitBAWindowSize->SetText("abc");
  ClearLog();
  add->btnOK->Click();
  EXPECT_TRUE(Logged("VOWL_AddIMMEBA(recipient, 00:1C:F0:10:00:0A, tid=2, win=32, all=0)"));
  Tick(1000);
  // Both sessions show 32 under TID 2: the originator asked for 44 and the recipient for the
  // fallback 32, and the driver's limit of 32 caps both.
  EXPECT_EQ(Rows(Page()->lvOriginatorList), std::vector<std::string>{"00-1C-F0-10-00-0A - - 32 - - - - -"});
  EXPECT_EQ(Rows(Page()->lvRecipientList), std::vector<std::string>{"00-1C-F0-10-00-0A - - 32 - - - - -"});

  // Delete the originator's TID 2.
  Page()->btnDeleteOrigi->Click();
  EXPECT_EQ(form_->pCurFrame, del);
  EXPECT_TRUE(del->cBoxTID->GetEnabled());
  del->lvAvailBssidList->SetItemIndex(0);
  del->cBoxTID->SetItemIndex(2);
  del->BtnOK->Click();
  // Delete goes through the generic set call with window 0 and all=0. Only the originator table
  // loses its row.
  EXPECT_TRUE(Logged("VOWL_OIDSetInfo(0xFF8C0027, originator, 00:1C:F0:10:00:0A, tid=2, win=0, all=0, 14)"));
  Tick(1000);
  EXPECT_TRUE(Rows(Page()->lvOriginatorList).empty());
  EXPECT_EQ(Rows(Page()->lvRecipientList).size(), 1u);

  // Cancel sends nothing; the session goes with the link.
  Page()->btnDeleteRecip->Click();
  ClearLog();
  del->BtnCancel->Click();
  EXPECT_TRUE(CallsOf("VOWL_OIDSetInfo").empty());
  EXPECT_EQ(form_->pCurFrame, Page());
  // The recipient session left after Cancel goes once the link is dropped.
  Export<int (*)()>("VOWL_Disassociate")();
  Tick(1000);
  EXPECT_TRUE(Rows(Page()->lvRecipientList).empty());
}

TEST_F(Dot11nTest, PeerListsAreClampedToTheReplyAndListTheAccessPointFirst) {
  Begin();
  ConnectHt();
  TFrameAddBlockAck* add = form_->FrameAddBlockAck;
  auto* original = VOWLAPI.VOWL_OIDQueryInfo.get();
  VOWLAPI.VOWL_OIDQueryInfo = &FakePeerQuery;
  // The reply is a four-byte count, then ten-byte entries with the MAC first. 324 bytes hold 4 +
  // 32 × 10, so at most 32 entries fit.
  auto reply = [](ULONG count, std::vector<std::array<UCHAR, 6>> macs, ULONG returned) {
    g_reply.assign(324, 0);
    memcpy(g_reply.data(), &count, 4);
    for (size_t i = 0; i < macs.size() && 4 + i * 10 + 6 <= 324; ++i) memcpy(&g_reply[4 + i * 10], macs[i].data(), 6);
    g_returned = returned;
  };
  const std::array<UCHAR, 6> ap{0x00, 0x1C, 0xF0, 0x10, 0x00, 0x0A}, p1{2, 0, 0, 0, 0, 1}, p2{2, 0, 0, 0, 0, 2}, zero{};
  // The returned length bounds the entries that are read. 44 holds four entries, 24 holds two (so
  // count 3 shows two), 14 holds one, and 3 is shorter than the count itself, so nothing shows. A
  // count of 40 is capped at 32.
  const struct { const char* name; ULONG count; std::vector<std::array<UCHAR, 6>> macs; ULONG returned; std::vector<std::string> shown; } cases[] = {
      {"AP moved first, twice listed twice, zeros left out", 4, {p1, zero, ap, p1}, 44,
       {"00-1C-F0-10-00-0A", "02-00-00-00-00-01", "02-00-00-00-00-01"}},
      {"AP not in the reply: not listed", 1, {p2}, 14, {"02-00-00-00-00-02"}},
      {"count beyond the returned length", 3, {p1, p2, p1}, 24, {"02-00-00-00-00-01", "02-00-00-00-00-02"}},
      {"count above 32", 40, std::vector<std::array<UCHAR, 6>>(32, p2), 324, std::vector<std::string>(32, "02-00-00-00-00-02")},
      {"short reply", 5, {p1}, 3, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reply(c.count, c.macs, c.returned);
    // Calling OnEnterPage directly runs the peer query again without going through the page's
    // buttons.
    add->OnEnterPage();
    EXPECT_EQ(Captions(add->lvAvailBssidList), c.shown);
    // The kept list must match the shown rows one for one, so OK picks the right peer by index.
    EXPECT_EQ(add->m_BssidList.size(), c.shown.size());
  }
  // No peers: OK asks for a BSSID and sends nothing.
  VOWLAPI.VOWL_OIDQueryInfo = original;
  // The real export is restored and then made to fail, which leaves the peer list empty.
  sim.FailExport("VOWL_OIDQueryInfo", 0);
  add->OnEnterPage();
  EXPECT_TRUE(Captions(add->lvAvailBssidList).empty());
  ClearLog();
  add->btnOK->Click();
  EXPECT_TRUE(MessageShown("Please choose BSSID"));
  EXPECT_TRUE(CallsOf("VOWL_AddIMMEBA").empty());
}

// With the engineering setting off, the policy group and the coexistence controls are hidden.
// Showing the window makes none of their read, store or send calls.
TEST_F(Dot11nTest, WithoutTheEngineeringSettingPolicyAndCoexistenceAreHiddenAndNotSent) {
  Begin(false);
  form_->Show();
  EXPECT_FALSE(Page()->grpBoxAckPolicy->GetVisible());
  EXPECT_FALSE(Page()->cBoxTGnWiFi->GetVisible());
  EXPECT_FALSE(Page()->lblTGnWiFi->GetVisible());
  for (const char* name : {"VOWL_ReadAckPolicy", "VOWL_WriteAckPolicy", "VOWL_SetAckPolicy", "VOWL_SetCoexMode"})
    EXPECT_TRUE(CallsOf(name).empty()) << name;
}

// The test page's button opens the window on its main page, starts the table timer and reads the
// stored capability.
TEST_F(Dot11nTest, TheTestPageOpensTheWindowOnItsMainPage) {
  Begin();
  FormAdvanced->FrameAdvancedTest->btn80211nSetting->Click();
  EXPECT_TRUE(form_->GetVisible());
  EXPECT_EQ(form_->pCurFrame, Page());
  EXPECT_TRUE(Page()->TimerQueryBATable->GetEnabled());
  EXPECT_TRUE(Logged("VOWL_ReadBACap()"));
}
