// The client's soft access point: its records, the extended-AP window's pages and the
// credentials dialog, against the simulated hosted network.
#include <cstring>
#include <memory>

#include "ClientCommon.h"
#include "ExtAPRecords.h"
#include "ExtendedAPForm.h"
#include "ExtendedAPIdPwdForm.h"
#include "MessageBoxForm.h"
#include "vcl_test.h"
#include "advanced_fixture.h"

namespace {

// Fixture for the soft access point tests: Begin loads a simulated scenario with two stations, and
// the helpers type into the configuration page, read back what the library stored, and list the
// station table as (MAC, state) pairs.
class ExtApTest : public AdvancedTest {
 protected:
  void Begin() {
    // StartWith must run first; Scenario builds the base text that the two station sections are
    // then appended to.
    StartWith("", 13);
    std::string s = Scenario(1, 13);
    // Station0 is present from 0 ms. Station1 joins at 4000 ms and leaves at 10000 ms, which sets
    // the row counts the Apply test expects after each Tick.
    s += "[Station0]\nMAC=00:1E:58:A1:00:01\nJoinMs=0\n"
         "[Station1]\nMAC=00:26:B0:C2:00:02\nJoinMs=4000\nLeaveMs=10000\n";
    // The load is asserted to return 1, so no test runs on a half-loaded scenario.
    ASSERT_EQ(sim.LoadScenarioText(s.c_str()), 1);
    CUISTR& t = Texts();
    // Each refusal gets its own short text, so MessageShown can tell which check refused the
    // input.
    t.STR_EXTAP_INVALID_MAXCLIENT = "bad station limit";
    t.STR_ADHOCINPUTSSID = "enter a name";
    t.STR_MSGWPA2PSKKEYINVALID = "bad key";
  }
  TFrameExtendedAPConfig* Config() { return FormExtendedAP->FrameExtendedAPConfig; }
  TFrameExtendedAPMacTable* Stations() { return FormExtendedAP->FrameExtendedAPMacTable; }
  // The struct is zeroed before the export fills it, so comparisons never read uninitialised
  // bytes.
  EXTAP_CONFIG Stored() {
    EXTAP_CONFIG c;
    memset(&c, 0, sizeof c);
    Export<int (*)(EXTAP_CONFIG*)>("VOWL_ReadExtAPConfig")(&c);
    return c;
  }
  // The station limit, name and key edits are set in that order; Apply then checks them in that
  // order.
  void Type(const char* limit, const char* ssid, const std::string& key) {
    Config()->editClientNumber->SetText(limit);
    Config()->editSSID->SetText(ssid);
    Config()->editPSKKey->SetText(key);
  }
  // Each row is the item caption (the station MAC) paired with its first sub-item (the station
  // state).
  std::vector<std::pair<std::string, std::string>> Rows() {
    std::vector<std::pair<std::string, std::string>> out;
    TListItems* items = Stations()->lvMacList->GetItems();
    for (int i = 0; i < items->GetCount(); ++i)
      out.emplace_back(items->GetItem(i)->GetCaption(), items->GetItem(i)->GetSubItems()->Get(0));
    return out;
  }
};

// Exactly 64 characters, all hexadecimal in mixed case, so it is the longest key the checks
// accept.
const std::string kHex64 = "0123456789abcdefABCDEF0123456789abcdefABCDEF0123456789abcdef0123";

}  // namespace

TEST(ExtApRecords, KeysNamesAndCounts) {
  const struct { std::string key; bool valid; } keys[] = {
      {"1234567", false},          {"        ", true},
      {std::string(63, '!'), true}, {kHex64, true},
      {kHex64.substr(0, 63) + "g", false}, {kHex64 + "0", false},
  };
  // A key is accepted at 8 to 63 characters of any kind (eight spaces count), or at exactly 64
  // characters when all are hex digits. So 7 characters fail, and 64 fail when one is 'g' or when
  // a 65th is added.
  for (const auto& k : keys) EXPECT_EQ(ExtApKeyValid(k.key), k.valid) << k.key;

  // A name of 32 characters whose bytes exceed 32 is cut on a character boundary.
  EXTAP_CONFIG c{};
  // The text is one single byte followed by two-byte sequences. A 32-byte cut would split the
  // sixteenth pair, so 31 bytes are kept, and the last one kept is the second byte of a pair.
  ExtApSetSsid(c, "a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9z");
  EXPECT_EQ(c.SSID.SsidLength, 31u);
  EXPECT_EQ(ExtApSsidText(c).back(), '\xA9');
  ExtApSetKey(c, kHex64);
  EXPECT_EQ(c.KeyLength, 64u);
  EXPECT_EQ(ExtApKeyText(c), kHex64);
  // Lengths beyond the fields are clamped when shown.
  c.SSID.SsidLength = 200;
  c.KeyLength = 500;
  EXPECT_LE(ExtApSsidText(c).size(), 32u);
  EXPECT_EQ(ExtApKeyText(c).size(), 64u);

  _HOSTED_NETWORK_STATUS s{};
  // Any peer count above 50 is reported as 50.
  s.dwNumberOfPeers = 9999;
  EXPECT_EQ(HostedPeerCount(s), 50u);
}

TEST_F(ExtApTest, InputChecksInOrder) {
  Begin();
  FormExtendedAP->Show();
  // The cases check the limit first, then the name, then the key. A case with two bad fields
  // therefore expects the message of the earlier check; the "empty name" case shows the name is
  // reached once a valid limit is given.
  const struct { const char* name; const char* limit; const char* ssid; std::string key; const char* message; } cases[] = {
      {"limit 0", "0", "Soft", "password", "bad station limit"},
      {"limit 33", "33", "", "short", "bad station limit"},
      // Set from code (the library's stored limit), past 32 bits: out of range, not silent.
      {"limit past 32 bits", "99999999999999", "Soft", "password", "bad station limit"},
      {"empty name, limit tested first", "5", "", "short", "enter a name"},
      {"7-byte key", "5", "Soft", "1234567", "bad key"},
      {"64 bytes, not all hex", "5", "Soft", kHex64.substr(0, 63) + "z", "bad key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The debug text and the call log are cleared for each case, so MessageShown and CallsOf see
    // only this Apply.
    debug_.clear();
    ClearLog();
    Type(c.limit, c.ssid, c.key);
    Config()->BtnApplyClick(nullptr);
    EXPECT_TRUE(MessageShown(c.message));
    // No refusal may reach the library: neither the configuration write nor the hosted network
    // setup is called.
    EXPECT_TRUE(CallsOf("VOWL_WriteExtAPConfig").empty());
    EXPECT_TRUE(CallsOf("VOWL_HostedNetworkSetup").empty());
  }
  // An empty limit is taken as 20 and shown.
  Type("", "Soft", "password");
  EXPECT_TRUE(Config()->CheckExtAPInput());
  EXPECT_EQ(Config()->editClientNumber->GetText(), "20");
}

TEST_F(ExtApTest, ApplyStartsTheHostedNetworkWithItsStationsAndSurvivesARestart) {
  Begin();
  FormExtendedAP->Show();
  EXPECT_EQ(Config()->editSSID->GetText(), "");  // nothing stored yet
  // A 64-character hex key is used so the stored key can be compared byte for byte with kHex64.
  Type("12", "CorvaneSoft", kHex64);
  Config()->BtnApplyClick(nullptr);
  EXTAP_CONFIG c = Stored();
  EXPECT_EQ(ExtApSsidText(c), "CorvaneSoft");
  EXPECT_EQ(ExtApKeyText(c), kHex64);
  EXPECT_EQ(c.dwMaxClients, 12u);
  // With no stored configuration to read, the option field is written as 1.
  EXPECT_EQ(c.dwOption, 1u);  // no stored configuration was read

  // The station page: the BSSID and the scenario's stations as they join, authenticate and leave.
  FormExtendedAP->TabBtnMacTableClick(nullptr);
  EXPECT_EQ(Stations()->lblBSSID->GetText(), "02-0C-43-30-72-00");
  using Rows_ = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(Rows(), (Rows_{{"00-1E-58-A1-00-01", "Invalid"}}));
  // The timeline runs as follows. At 2000 ms Station0 is authenticated. At 4000 ms Station1 has
  // joined. At 6000 ms both are authenticated. At 10000 ms Station1 has left.
  Tick(2000);
  EXPECT_EQ(Rows(), (Rows_{{"00-1E-58-A1-00-01", "Authenticated"}}));
  EXPECT_EQ(Config()->lblIPAddress->GetText(), "192.168.137.1");  // refreshed on the other page too
  Tick(2000);
  EXPECT_EQ(Rows(), (Rows_{{"00-1E-58-A1-00-01", "Authenticated"}, {"00-26-B0-C2-00-02", "Invalid"}}));
  Tick(2000);
  EXPECT_EQ(Rows(), (Rows_{{"00-1E-58-A1-00-01", "Authenticated"}, {"00-26-B0-C2-00-02", "Authenticated"}}));
  Tick(4000);
  EXPECT_EQ(Rows(), (Rows_{{"00-1E-58-A1-00-01", "Authenticated"}}));

  // Stopped, the page shows no network and no stations.
  Export<int (*)()>("VOWL_HostedNetworkStopUsing")();
  Tick(2000);
  EXPECT_EQ(Stations()->lblBSSID->GetText(), "00-00-00-00-00-00");
  EXPECT_TRUE(Rows().empty());

  // A new process reads the configuration back.
  FormExtendedAP->SysBtnCloseClick(nullptr);
  // SIM_ReloadState stands for a new process reading the stored state back; the window is closed
  // first so Show reloads it.
  ASSERT_EQ(Export<int (*)()>("SIM_ReloadState")(), 1);
  // The name is cleared first so that only a reload can refill it.
  Config()->editSSID->SetText("");
  FormExtendedAP->Show();
  EXPECT_EQ(Config()->editSSID->GetText(), "CorvaneSoft");
  EXPECT_EQ(Config()->editClientNumber->GetText(), "12");
  // The address shows zeros after the reload because the network is no longer running.
  EXPECT_EQ(Config()->lblIPAddress->GetText(), "0.0.0.0");
}

TEST_F(ExtApTest, StoredOptionIsKeptAndAFailedReadChangesNothing) {
  Begin();
  EXTAP_CONFIG c{};
  ExtApSetSsid(c, "Soft");
  ExtApSetKey(c, "password");
  // An option value other than 1 is stored, to show that Apply keeps the stored option and changes
  // only the typed fields.
  c.dwOption = 5;
  c.dwMaxClients = 3;
  ASSERT_EQ(Export<int (*)(EXTAP_CONFIG)>("VOWL_WriteExtAPConfig")(c), 1);
  FormExtendedAP->Show();
  Type("4", "Soft2", "password2");
  Config()->BtnApplyClick(nullptr);
  EXPECT_EQ(Stored().dwOption, 5u);
  EXPECT_EQ(Stored().dwMaxClients, 4u);

  // The read now returns 0. Reopening the window must then leave the typed name as it is, and not
  // replace it with zeros.
  sim.FailExport("VOWL_ReadExtAPConfig", 0);
  Config()->editSSID->SetText("typed");
  FormExtendedAP->SysBtnCloseClick(nullptr);
  FormExtendedAP->Show();
  EXPECT_EQ(Config()->editSSID->GetText(), "typed");
}

// Apply stops at any refusal of the settings: nothing is set up with them, the user hears
// why, and the page shows what is stored.
TEST_F(ExtApTest, ApplyStopsAtARefusalAndSaysWhy) {
  Begin();
  Application->CreateForm(FormMessageBox);
  std::vector<std::string> shown;
  // Every modal message box is answered with OK, and its text is recorded so each Apply can be
  // matched to exactly one message.
  VclTest::OnModal("TFormMessageBox", [&](TForm* f) {
    shown.push_back(static_cast<TFormMessageBox*>(f)->m_strMessage);
    f->SetModalResult(mrOk);
  });
  EXTAP_CONFIG c{};
  ExtApSetSsid(c, "Stored");
  ExtApSetKey(c, "password");
  c.dwMaxClients = 3;
  ASSERT_EQ(Export<int (*)(EXTAP_CONFIG)>("VOWL_WriteExtAPConfig")(c), 1);
  FormExtendedAP->Show();
  const struct {
    int result;
    std::string message;
  } cases[] = {{0, "The adapter did not take the soft-AP settings: it refused them or could not store them, so the "
                   "soft access point was not set up with them. The page shows the stored settings again."},
               {VOWL_ERROR_STORE_UNREAD, kSettingStoreUnread},
               {VOWL_ERROR_STORE_FULL, "The adapter did not take the soft-AP settings: it refused them or could not "
                                       "store them, so the soft access point was not set up with them. The page "
                                       "shows the stored settings again."}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.result);
    sim.FailExport("VOWL_WriteExtAPConfig", k.result);
    Type("4", "Typed", "password2");
    ClearLog();
    shown.clear();
    Config()->BtnApplyClick(nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{k.message});
    EXPECT_TRUE(CallsOf("VOWL_HostedNetworkSetup").empty());
    // After a refusal the page goes back to the stored values ("Stored", 3), not to what was
    // typed.
    EXPECT_EQ(Config()->editSSID->GetText(), "Stored");
    EXPECT_EQ(Config()->editClientNumber->GetText(), "3");
  }
  // Once failures are cleared, the same input passes: no message, one setup call, and the typed
  // name is stored.
  Export<void (*)()>("SIM_ClearFailures")();
  Type("4", "Typed", "password2");
  shown.clear();
  Config()->BtnApplyClick(nullptr);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(CallsOf("VOWL_HostedNetworkSetup").size(), 1u);
  EXPECT_EQ(ExtApSsidText(Stored()), "Typed");
  // CreateForm filled this global; it is cleared so later tests do not reach this test's message
  // box.
  FormMessageBox = nullptr;
}

TEST_F(ExtApTest, CredentialsDialogProposesANameAndRefusesAShortKey) {
  Begin();
  auto dialog = std::make_unique<TFormExtendedAPIdPwd>(nullptr);
  EXTAP_CONFIG given{};
  given.dwOption = 7;
  given.dwMaxClients = 9;
  // The given option (7) is carried into what is stored; the given limit (9) is not, because 20 is
  // stored.
  dialog->SetExtAPConfig(given);
  dialog->FormShow(nullptr);
  EXPECT_EQ(dialog->editSSID->GetText(), "SoftAP-01");  // the adapter's address ends in 00

  dialog->editPSKKey->SetText("1234567");
  dialog->BtnOKClick(nullptr);
  EXPECT_TRUE(MessageShown("bad key"));
  // A refused key leaves the modal result at 0, so the dialog stays open and nothing is written.
  EXPECT_EQ(dialog->GetModalResult(), 0);
  EXPECT_EQ(Stored().SSID.SsidLength, 0u);

  dialog->editSSID->SetText("");
  dialog->BtnOKClick(nullptr);
  EXPECT_TRUE(MessageShown("enter a name"));

  // FormShow is run again to put the proposed name back after the empty-name attempt.
  dialog->FormShow(nullptr);
  // Eight characters, including a space and punctuation, is the shortest key that is accepted.
  dialog->editPSKKey->SetText("8 chars!");
  dialog->BtnOKClick(nullptr);
  EXPECT_EQ(dialog->GetModalResult(), mrOk);
  EXTAP_CONFIG c = Stored();
  EXPECT_EQ(ExtApSsidText(c), "SoftAP-01");
  EXPECT_EQ(ExtApKeyText(c), "8 chars!");
  EXPECT_EQ(c.dwMaxClients, 20u);
  EXPECT_EQ(c.dwOption, 7u);
}
