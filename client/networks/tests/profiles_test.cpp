// The profile list window: listing and marking, default names, Add and saving with renames,
// Delete, Export and Import, and activation with its single-sign-on calls.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProfileEditPages.h"
#include "profiles_fixture.h"

namespace fs = std::filesystem;

namespace {

WLANPROFILE Psk(const char* name, const char* ssid, const char* key) {
  WLANPROFILE p = MakeProfile(name, Ndis802_11AuthModeWPA2PSK, Ndis802_11Encryption3Enabled);
  p.SSID.SsidLength = static_cast<ULONG>(strlen(ssid));
  memcpy(p.SSID.Ssid, ssid, p.SSID.SsidLength);
  p.nPskKeyLen = static_cast<ULONG>(strlen(key));
  memcpy(p.chPskKey, key, p.nPskKeyLen);
  p.nPskKeyType = 1;
  p.enumNetworkType = 1;
  return p;
}

WLANPROFILE Open(const char* name, const char* ssid = "CorvaneOpen", ULONG type = 1) {
  WLANPROFILE p = MakeProfile(name);
  p.SSID.SsidLength = static_cast<ULONG>(strlen(ssid));
  memcpy(p.SSID.Ssid, ssid, p.SSID.SsidLength);
  p.enumNetworkType = type;
  return p;
}

}  // namespace

TEST(ProfileNames, NumbersAreReadAsTheLibraryReadsThem) {
  const struct {
    const char* text;
    uint32_t value;
  } cases[] = {{"7", 7},           {"12x", 12},       {"", 0},           {"abc", 0},
               {" 42", 42},        {"+5", 5},         {"-1", 4294967295u}, {"4294967295", 4294967295u},
               {"4294967296", 4294967295u}, {"99999999999999999999999", 4294967295u}};
  for (const auto& c : cases) EXPECT_EQ(ProfileNameNumber(c.text), c.value) << c.text;
  EXPECT_EQ(ProfileAuthCaption("WPA2 Pre-Shared Key", true), "WPA2 Pre-Shared ..");
  EXPECT_EQ(ProfileAuthCaption("WPA2 Pre-Shared Key", false), "WPA2 Pre-Shared Key");
  EXPECT_EQ(ProfileAuthCaption("0123456789abcdef", true), "0123456789abcdef");
}

// An empty store lists nothing and offers the default name; the next default name follows
// the highest number after the prefix (in any case), wrapping at 32 bits, and is never a
// name a stored profile has in another case.
TEST_F(ProfilesTest, EmptyStoreAndDefaultNames) {
  StartProfiles();
  TFormProfile* f = FormProfile;
  f->RefreshProfileList();
  EXPECT_EQ(f->lvProfileList->GetItems()->GetCount(), 0);
  for (TVoImage* b : {f->BtnProfileDelete, f->BtnProfileEdit, f->BtnProfileActivate, f->BtnProfileExport})
    EXPECT_FALSE(b->GetEnabled()) << b->GetName();
  std::string name, id;
  f->MakeDefaultProfileName(name);
  f->MakeDefaultProfileID(id);
  EXPECT_EQ(name, "Default");
  EXPECT_EQ(id, "0");

  for (const char* n : {"PROF7", "PROF12x", "Home", "prof99"}) Store(Open(n));
  f->RefreshProfileList();
  f->MakeDefaultProfileName(name);
  EXPECT_EQ(name, "PROF100");
  Store(Open("PROF4294967295"));
  f->MakeDefaultProfileName(name);
  EXPECT_EQ(name, "PROF0");
  // After the wrap the numbers taken in any case are passed over.
  Store(Open("prof0"));
  Store(Open("Prof1"));
  f->MakeDefaultProfileName(name);
  EXPECT_EQ(name, "PROF2");
  // Identifiers: "0" on newer systems, the library's next one on older ones.
  f->MakeDefaultProfileID(id);
  EXPECT_EQ(id, "0");
  sim.SetOSCode(9);
  f->MakeDefaultProfileID(id);
  EXPECT_EQ(id, "1") << "one more than the highest stored identifier (0)";
}

// The refresh marks the library's active profile (letter case aside), selects it and shows
// its details; the icons tell secured and ad hoc profiles.
TEST_F(ProfilesTest, RefreshMarksTheActiveProfileAndShowsItsDetails) {
  StartProfiles();
  Store(Open("Peer", "AdHocPeer", 0));
  Store(Psk("Home", "CorvaneHome", "corvane-home"));
  ASSERT_EQ(VOWLAPI.VOWL_CopyProfileToCurrentSetting("Home"), VOWL_ERROR_SUCCESS);
  TFormProfile* f = FormProfile;
  f->m_AuthText[Ndis802_11AuthModeWPA2PSK] = "WPA2 Pre-Shared Key";
  f->m_EncryText[Ndis802_11Encryption3Enabled] = "AES";
  f->m_strProfile = "HOME";
  f->RefreshProfileList();
  TListItems* rows = f->lvProfileList->GetItems();
  ASSERT_EQ(Names(), (std::vector<std::string>{"Peer", "Home"}));
  EXPECT_EQ(f->m_strProfile, "Home");
  EXPECT_EQ(rows->GetItem(0)->GetImageIndex(), -1);
  EXPECT_EQ(rows->GetItem(1)->GetImageIndex(), ProfileIconNotConnected);
  EXPECT_EQ(rows->GetItem(0)->GetSubItemImage(2), -1);
  EXPECT_EQ(rows->GetItem(1)->GetSubItemImage(2), ProfileIconSecured);
  EXPECT_EQ(rows->GetItem(0)->GetSubItemImage(3), ProfileIconAdhoc);
  EXPECT_EQ(rows->GetItem(1)->GetSubItemImage(3), ProfileIconInfrastructure);
  EXPECT_TRUE(rows->GetItem(1)->GetSelected());
  EXPECT_EQ(f->lblSSID->GetText(), "CorvaneHome");
  EXPECT_EQ(f->lblAuthentication->GetText(), "WPA2 Pre-Shared ..");
  EXPECT_EQ(f->lblAuthentication->GetHint(), "WPA2 Pre-Shared Key");
  EXPECT_EQ(f->lblEncryption->GetText(), "AES");

  // The timer marks the connection once the link to the profile's network is up.
  f->m_bActiveProfile = 1;
  const WLANPROFILE home = Psk("Home", "CorvaneHome", "corvane-home");
  VOWLAPI.VOWL_SetWLANProfile(&home);
  VoClock_Advance(3000);
  Pump();
  f->TimerProfileTimer(nullptr);
  EXPECT_EQ(f->m_pProfileList[1]->nStatus, 0);
  EXPECT_EQ(rows->GetItem(1)->GetImageIndex(), ProfileIconConnected);
}

// Add opens the editor and blocks the other windows; finishing stores the profile (not
// active) and lists it, and the windows come back.
TEST_F(ProfilesTest, AddedProfileIsStoredAndListed) {
  StartProfiles();
  TFormProfile* f = FormProfile;
  f->Show();
  f->BtnProfileAddClick(nullptr);
  TFormProfileEdit* e = FormProfileEdit;
  ASSERT_TRUE(e->GetVisible());
  EXPECT_EQ(e->m_strProfileName, "Default");
  EXPECT_EQ(e->m_bAddProfile, 1);
  EXPECT_FALSE(FormMain->GetEnabled());
  EXPECT_FALSE(FormSiteSurvey->GetEnabled());
  e->m_strSSID = "CorvaneOpen";
  e->m_strOldProfileName = e->m_strProfileName;
  e->FinishProfile();
  e->EndEditing();
  EXPECT_TRUE(FormMain->GetEnabled());
  EXPECT_EQ(Names(), std::vector<std::string>{"Default"});
  EXPECT_EQ(ActiveName(), "");
  WLANPROFILE p;
  memset(&p, 0, sizeof p);
  ASSERT_EQ(VOWLAPI.VOWL_ReadProfileData(&p, "Default"), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p.SSID.Ssid), p.SSID.SsidLength), "CorvaneOpen");
  EXPECT_EQ(p.nProfileID, 1) << "a new profile's identifier 0 is stored as 1";
}

// Renaming the active profile drops the library's connection settings first; renaming
// another, or a profile whose name only begins like the active one, does not.  The active
// profile stays the active one under its new name (a rename by case alone too); a refused
// write leaves it active under its old name.
TEST_F(ProfilesTest, SavingWithARenameResetsTheConnectionOnlyForTheActiveProfile) {
  const struct {
    const char* what;
    const char* active;
    const char* edited;
    const char* newName;
    bool reset;
    const char* activeAfter;
  } cases[] = {
      {"active renamed", "Home", "Home", "House", true, "House"},
      {"active renamed by case", "Home", "Home", "HOME", true, "HOME"},
      {"active kept", "Home", "Home", "Home", false, "Home"},
      {"other renamed", "Office", "Home", "House", false, "Office"},
      {"active begins with the edited name", "Home2", "Home", "Home3", false, "Home2"},
  };
  StartProfiles();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* n : {"Home", "HOME", "Home2", "House", "Home3", "Office"}) VOWLAPI.VOWL_DeleteProfile(n, FALSE);
    Store(Psk("Home", "CorvaneHome", "corvane-home"));
    if (std::string(c.active) != "Home") Store(Open(c.active));
    VOWLAPI.VOWL_CopyProfileToCurrentSetting(c.active);
    FormProfile->RefreshProfileList();
    TFormProfileEdit* e = FormProfileEdit;
    for (int i = 0; i < FormProfile->lvProfileList->GetItems()->GetCount(); ++i)
      if (Names()[i] == c.edited) FormProfile->lvProfileList->GetItems()->GetItem(i)->SetSelected(true);
    FormProfile->BtnProfileEditClick(nullptr);
    ASSERT_EQ(e->m_strOldProfileName, c.edited);
    e->m_strProfileName = c.newName;
    ClearLog();
    e->FinishProfile();
    e->EndEditing();
    EXPECT_EQ(CallsOf("VOWL_ResetToDefaultConnecctionSetting").size(), c.reset ? 1u : 0u);
    WLANPROFILE p;
    memset(&p, 0, sizeof p);
    ASSERT_EQ(VOWLAPI.VOWL_ReadProfileData(&p, c.newName), VOWL_ERROR_SUCCESS);
    EXPECT_EQ(p.enumAuthenMode, static_cast<ULONG>(Ndis802_11AuthModeWPA2PSK)) << "the record came back whole";
    EXPECT_EQ(ActiveName(), c.activeAfter);
    EXPECT_EQ(FormProfile->m_strProfile, c.activeAfter);
  }
  // The library refuses the write: the profile keeps its name and stays active.
  for (const char* n : {"Home", "HOME", "Home2", "House", "Home3", "Office"}) VOWLAPI.VOWL_DeleteProfile(n, FALSE);
  Store(Psk("Home", "CorvaneHome", "corvane-home"));
  FormProfile->RefreshProfileList();
  for (int i = 0; i < FormProfile->lvProfileList->GetItems()->GetCount(); ++i)
    if (Names()[i] == "Home") FormProfile->lvProfileList->GetItems()->GetItem(i)->SetSelected(true);
  VOWLAPI.VOWL_CopyProfileToCurrentSetting("Home");
  FormProfile->BtnProfileEditClick(nullptr);
  ASSERT_EQ(FormProfileEdit->m_strOldProfileName, "Home");
  FormProfileEdit->m_strProfileName = "House";
  sim.FailExport("VOWL_WriteProfile", 0);
  EXPECT_FALSE(FormProfileEdit->FinishProfile());
  FormProfileEdit->EndEditing();
  EXPECT_EQ(ActiveName(), "Home");
}

// A write the library refuses is reported and logged, not passed over.
TEST_F(ProfilesTest, RefusedWriteIsReported) {
  StartProfiles();
  FormProfile->BtnProfileAddClick(nullptr);
  FormProfileEdit->m_strSSID = "CorvaneOpen";
  sim.FailExport("VOWL_WriteProfile", 0);
  FormProfileEdit->FinishProfile();
  EXPECT_EQ(messages_, std::vector<std::string>{"The profile could not be stored."});
  EXPECT_TRUE(DebugSaw("VOWL_WriteProfile(Default) failed"));
  EXPECT_TRUE(Names().empty());
}

// The EAP configuration dialog's failures name their cause: a profile that is not stored,
// or choices that could not be stored.
TEST_F(ProfilesTest, EapDialogFailuresNameTheirCause) {
  StartProfiles();
  InvokeEapConfigDialog("Nobody", nullptr, nullptr);
  EXPECT_EQ(messages_, std::vector<std::string>{kEapProfileMissing});
  messages_.clear();
  Store(Open("Fast"));
  sim.FailExport("VOWL_StartEapHostPeerInvokeConfigUI", 0);
  InvokeEapConfigDialog("Fast", nullptr, nullptr);
  EXPECT_EQ(messages_, std::vector<std::string>{kSettingNotStored});
}

// A library whose store cannot take another profile without passing the size it reads back
// refuses the write: the editor and the import say the profile was not stored and why, and
// the file stays as it was.
TEST_F(ProfilesTest, WriteIntoAFullStoreIsReported) {
  StartProfiles();
  // A good profile file, made while there is room.
  Store(Psk("Home", "CorvaneHome", "corvane-home"));
  const std::string file = dir_ + "/home.prof";
  ASSERT_EQ(VOWLAPI.VOWL_ExportProfile("Home", file.c_str(), nullptr), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWLAPI.VOWL_DeleteProfile("Home", FALSE), VOWL_ERROR_SUCCESS);
  const std::string path = std::string(getenv("VOSIM_STATE_DIR")) + "/vowlapi.state";
  {
    // Another library's entry fills the file to within a profile of the limit (16 MiB).
    std::ofstream f(path, std::ios::app);
    f << "Filler=" << std::string((16u << 20) - 16000, 'A') << "\n";
  }
  ASSERT_EQ(Export<int (*)()>("SIM_ReloadState")(), 1);
  auto read = [&] {  // in one piece: a character-wise read of 16 MiB takes seconds here
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const std::string before = read();
  FormProfile->BtnProfileAddClick(nullptr);
  FormProfileEdit->m_strSSID = "CorvaneOpen";
  FormProfileEdit->FinishProfile();
  EXPECT_EQ(messages_, std::vector<std::string>{kProfileStoreFull});
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(read(), before);

  messages_.clear();
  VclTest::OnFileDialog([&](TOpenDialog* d) {
    d->FileName = file;
    return true;
  });
  FormProfile->BtnProfileImportClick(nullptr);
  EXPECT_EQ(messages_, std::vector<std::string>{kProfileStoreFull});
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(read(), before);
}

// While the library cannot read its stored settings, every change of the profile window is
// refused and said as that, each time, never as a full store: storing, importing,
// activating, and deleting, which keeps the profile listed and selected.
TEST_F(ProfilesTest, UnreadStoreIsToldAsItselfAndChangesNothing) {
  StartProfiles();
  Store(Open("Keep"));
  Store(Psk("Home", "CorvaneHome", "corvane-home"));
  const std::string file = dir_ + "/home.prof";
  ASSERT_EQ(VOWLAPI.VOWL_ExportProfile("Home", file.c_str(), nullptr), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWLAPI.VOWL_DeleteProfile("Home", FALSE), VOWL_ERROR_SUCCESS);
  TFormProfile* f = FormProfile;
  f->RefreshProfileList();
  const std::string state = std::string(getenv("VOSIM_STATE_DIR")) + "/vowlapi.state";
  VoStore_FailReadsForTests(state.c_str(), EMFILE);
  Export<int (*)()>("SIM_ReloadState")();
  messages_.clear();

  for (int round = 0; round < 2; ++round) {  // the second time too: each refusal is told
    SCOPED_TRACE(round);
    f->lvProfileList->GetItems()->GetItem(0)->SetSelected(true);
    f->BtnProfileDeleteClick(nullptr);
    EXPECT_EQ(Names(), std::vector<std::string>{"Keep"});
    EXPECT_TRUE(f->lvProfileList->GetItems()->GetItem(0)->GetSelected());
    f->BtnProfileActivateClick(nullptr);
    FormProfile->BtnProfileAddClick(nullptr);
    FormProfileEdit->m_strSSID = "CorvaneOpen";
    EXPECT_FALSE(FormProfileEdit->FinishProfile());
    FormProfileEdit->EndEditing();
    VclTest::OnFileDialog([&](TOpenDialog* d) {
      d->FileName = file;
      return true;
    });
    f->BtnProfileImportClick(nullptr);
    EXPECT_EQ(messages_, (std::vector<std::string>{std::string(kProfileNotDeleted) + kReasonStoreUnread,
                                                   std::string(kProfileNotActivated) + kReasonStoreUnread,
                                                   kProfileStoreUnread, kProfileStoreUnread}));
    messages_.clear();
  }
  VoStore_FailReadsForTests(nullptr, 0);
  Export<int (*)()>("SIM_ReloadState")();
  f->RefreshProfileList();
  EXPECT_EQ(Names(), std::vector<std::string>{"Keep"});
  EXPECT_EQ(ActiveName(), "");
}

// While the library cannot read its stored settings, the list shows no profile that is not
// stored: the library answers that it cannot read them, and the window keeps the rows it last
// read and says so; once the file reads again the list is read again.
TEST_F(ProfilesTest, AnUnreadStoreIsSaidAndTheListIsAsLastRead) {
  StartProfiles();
  Store(Open("Keep"));
  TFormProfile* f = FormProfile;
  f->RefreshProfileList();
  ASSERT_EQ(Names(), std::vector<std::string>{"Keep"});
  EXPECT_EQ(f->lblStoreState->GetText(), "");
  const std::string state = std::string(getenv("VOSIM_STATE_DIR")) + "/vowlapi.state";
  VoStore_FailReadsForTests(state.c_str(), EMFILE);
  Export<int (*)()>("SIM_ReloadState")();
  int n = -1;
  EXPECT_EQ(VOWLAPI.VOWL_ReadProfileList(nullptr, &n), VOWL_ERROR_STORE_UNREAD);
  EXPECT_EQ(n, 0);
  f->RefreshProfileList();
  EXPECT_EQ(Names(), std::vector<std::string>{"Keep"});
  EXPECT_EQ(f->lblStoreState->GetText(), "The stored profiles cannot be read now: the list is as last read.");
  EXPECT_TRUE(f->lblStoreState->GetVisible());
  VoStore_FailReadsForTests(nullptr, 0);
  f->RefreshProfileList();
  EXPECT_EQ(Names(), std::vector<std::string>{"Keep"});
  EXPECT_EQ(f->lblStoreState->GetText(), "");
}

// Export writes the selected profile; importing it while it exists is refused with a
// message, after a delete it comes back; damaged files and failed exports are reported.
TEST_F(ProfilesTest, ExportThenImportThenImportAgain) {
  StartProfiles();
  Store(Psk("Home", "CorvaneHome", "corvane-home"));
  TFormProfile* f = FormProfile;
  f->RefreshProfileList();
  const std::string path = dir_ + "/home.prof";
  std::string chosen;
  VclTest::OnFileDialog([&](TOpenDialog* d) {
    EXPECT_EQ(d->DefaultExt, "prof");
    EXPECT_EQ(d->Filter, "PROF|*.prof");
    d->FileName = chosen;
    return !chosen.empty();
  });
  chosen = path;
  f->BtnProfileExportClick(nullptr);
  EXPECT_TRUE(messages_.empty());
  ASSERT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  f->BtnProfileImportClick(nullptr);
  EXPECT_EQ(messages_, std::vector<std::string>{"Exists"});
  f->lvProfileList->GetItems()->GetItem(0)->SetSelected(true);
  f->BtnProfileDeleteClick(nullptr);
  EXPECT_TRUE(Names().empty());
  f->BtnProfileImportClick(nullptr);
  EXPECT_EQ(Names(), std::vector<std::string>{"Home"});

  std::ofstream(dir_ + "/bad.prof") << "[VoProfile]\nVersion=1\nProfile=00\n";
  chosen = dir_ + "/bad.prof";
  f->BtnProfileImportClick(nullptr);
  // A file that cannot be read is told with its cause, not as one without a profile.
  chosen = dir_ + "/missing.prof";
  f->BtnProfileImportClick(nullptr);
  fs::create_directory(dir_ + "/folder.prof");
  chosen = dir_ + "/folder.prof";
  f->BtnProfileImportClick(nullptr);
  EXPECT_EQ(messages_, (std::vector<std::string>{"Exists", "No profile",
                                                 "The file \"missing.prof\" cannot be read: No such file or directory.",
                                                 "The file \"folder.prof\" cannot be read: a folder."}));
  EXPECT_TRUE(DebugSaw("import of"));
  // An export that cannot be written asks for another name and says why.
  messages_.clear();
  chosen = dir_ + "/no/such/dir/x.prof";
  f->BtnProfileExportClick(nullptr);
  chosen = dir_ + "/folder.prof";
  f->BtnProfileExportClick(nullptr);
  std::vector<std::string> causes = {"The file \"x.prof\" cannot be written: No such file or directory.\nAnother file",
                                     "The file \"folder.prof\" cannot be written: a folder.\nAnother file"};
  if (geteuid() != 0) {  // root writes in any folder
    fs::create_directory(dir_ + "/kept");
    fs::permissions(dir_ + "/kept", fs::perms::owner_read | fs::perms::owner_exec);
    chosen = dir_ + "/kept/y.prof";
    f->BtnProfileExportClick(nullptr);
    causes.push_back("The file \"y.prof\" cannot be written: Permission denied.\nAnother file");
  }
  EXPECT_EQ(messages_, causes);
  chosen.clear();  // cancelled: nothing happens
  f->BtnProfileImportClick(nullptr);
  f->BtnProfileExportClick(nullptr);
  EXPECT_EQ(messages_, causes);
}

// An export the library refuses without failing a system call asks for another name and
// gives no cause: the cause comes from the library, not from whatever errno an earlier call
// left.
TEST_F(ProfilesTest, ExportRefusedWithoutASystemErrorNamesNoCause) {
  StartProfiles();
  Store(Psk("Home", "CorvaneHome", "corvane-home"));
  TFormProfile* f = FormProfile;
  f->RefreshProfileList();
  f->lvProfileList->GetItems()->GetItem(0)->SetSelected(true);
  sim.FailExport("VOWL_ExportProfile", 0);
  const std::string path = dir_ + "/refused.prof";
  VclTest::OnFileDialog([&](TOpenDialog* d) {
    d->FileName = path;
    return true;
  });
  messages_.clear();
  errno = EACCES;  // left by an earlier call
  f->BtnProfileExportClick(nullptr);
  EXPECT_EQ(messages_, std::vector<std::string>{"Another file"});
  EXPECT_FALSE(fs::exists(path));
}

// Deleting a middle row selects the row that moves up; the active profile asks first while
// it was activated here; the last profile leaves the buttons disabled and the details empty.
TEST_F(ProfilesTest, DeleteSelectsTheNextRowAndAsksForTheActiveProfile) {
  StartProfiles();
  for (const char* n : {"A", "B", "C"}) Store(Open(n));
  TFormProfile* f = FormProfile;
  f->RefreshProfileList();
  TListItems* rows = f->lvProfileList->GetItems();
  rows->GetItem(1)->SetSelected(true);
  f->BtnProfileDeleteClick(nullptr);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
  EXPECT_TRUE(rows->GetItem(1)->GetSelected());
  EXPECT_TRUE(messages_.empty());

  rows->GetItem(1)->SetSelected(true);
  f->BtnProfileActivateClick(nullptr);
  ASSERT_EQ(ActiveName(), "C");
  ASSERT_EQ(f->m_bActiveProfile, 1);
  rows->GetItem(1)->SetSelected(true);
  f->BtnProfileDeleteClick(nullptr);
  EXPECT_EQ(messages_, std::vector<std::string>{"Delete active?"});
  EXPECT_EQ(ActiveName(), "");
  EXPECT_EQ(Names(), std::vector<std::string>{"A"});

  f->BtnProfileDeleteClick(nullptr);
  EXPECT_TRUE(Names().empty());
  for (TVoImage* b : {f->BtnProfileDelete, f->BtnProfileEdit, f->BtnProfileActivate, f->BtnProfileExport})
    EXPECT_FALSE(b->GetEnabled());
  EXPECT_EQ(f->lblProfileName->GetText(), "");
  f->BtnProfileDeleteClick(nullptr);
  EXPECT_EQ(messages_.back(), "No item");
}

// A refused delete of the active profile leaves the link and the active profile as they
// were: the connection is let go only once the library has taken the delete.
TEST_F(ProfilesTest, ARefusedDeleteOfTheActiveProfileKeepsTheLink) {
  {
    // A system generation before 10, where the single sign-on is given up as well.
    StartProfiles(9);
    Store(Psk("Home", "CorvaneHome", "corvane-home"));
    TFormProfile* f = FormProfile;
    f->RefreshProfileList();
    f->lvProfileList->GetItems()->GetItem(0)->SetSelected(true);
    f->BtnProfileActivateClick(nullptr);
    VoClock_Advance(5000);
    Pump();
    ASSERT_EQ(LinkSsid(), "CorvaneHome");
    ASSERT_EQ(f->m_bActiveProfile, 1);
    sim.FailExport("VOWL_DeleteProfile", 0);
    ClearLog();
    messages_.clear();
    f->lvProfileList->GetItems()->GetItem(0)->SetSelected(true);
    f->BtnProfileDeleteClick(nullptr);
    EXPECT_EQ(messages_, (std::vector<std::string>{"Delete active?", std::string(kProfileNotDeleted) + kReasonRefused}));
    EXPECT_TRUE(CallsOf("VOWL_ResetToDefaultConnecctionSetting").empty());
    EXPECT_TRUE(CallsOf("VOWL_WriteSSOReleaseSUP").empty());
    EXPECT_TRUE(FormMain->ActionQueue().empty());
    VoClock_Advance(5000);
    Pump();
    EXPECT_EQ(ActiveName(), "Home");
    EXPECT_EQ(LinkSsid(), "CorvaneHome");
    EXPECT_EQ(f->m_bActiveProfile, 1);
    EXPECT_EQ(f->m_strProfile, "Home");
    EXPECT_EQ(Names(), std::vector<std::string>{"Home"});

    // Taken, it lets the active profile go.
    Export<void (*)()>("SIM_ClearFailures")();
    messages_.clear();
    f->lvProfileList->GetItems()->GetItem(0)->SetSelected(true);
    f->BtnProfileDeleteClick(nullptr);
    EXPECT_EQ(messages_, std::vector<std::string>{"Delete active?"});
    EXPECT_EQ(ActiveName(), "");
    EXPECT_EQ(f->m_strProfile, "");
    EXPECT_TRUE(Names().empty());
  }
}

// Activation makes the profile the library's current one and queues it: the adapter
// connects, and switching to another profile moves the link.  With the radio off nothing
// happens.
TEST_F(ProfilesTest, ActivationConnectsAndSwitchesBetweenProfiles) {
  StartProfiles();
  Store(Psk("Home", "CorvaneHome", "corvane-home"));
  Store(Open("Open"));
  TFormProfile* f = FormProfile;
  f->RefreshProfileList();
  TListItems* rows = f->lvProfileList->GetItems();

  VOWLAPI.VOWL_SetAndWriteRadioState(FALSE);
  Pump();
  rows->GetItem(0)->SetSelected(true);
  ClearLog();
  f->BtnProfileActivateClick(nullptr);
  EXPECT_TRUE(CallsOf("VOWL_CopyProfileToCurrentSetting").empty());
  EXPECT_TRUE(FormMain->ActionQueue().empty());
  VOWLAPI.VOWL_SetAndWriteRadioState(TRUE);
  VoClock_Advance(5000);
  Pump();

  rows->GetItem(0)->SetSelected(true);
  f->BtnProfileActivateClick(nullptr);
  EXPECT_EQ(ActiveName(), "Home");
  VoClock_Advance(5000);
  Pump();
  EXPECT_EQ(LinkSsid(), "CorvaneHome");
  EXPECT_EQ(f->lvProfileList->GetItems()->GetItem(0)->GetImageIndex() >= 0, true);

  f->lvProfileList->GetItems()->GetItem(1)->SetSelected(true);
  f->BtnProfileActivateClick(nullptr);
  VoClock_Advance(5000);
  Pump();
  EXPECT_EQ(ActiveName(), "Open");
  EXPECT_EQ(LinkSsid(), "CorvaneOpen");
}

// A profile the library does not take queues nothing, and the user is told why.
TEST_F(ProfilesTest, RefusedActivationQueuesNothing) {
  StartProfiles();
  Store(Open("Open"));
  FormProfile->RefreshProfileList();
  const struct {
    int result;
    const char* reason;
  } cases[] = {{0, kReasonRefused}, {VOWL_ERROR_NO_PROFILE, kReasonNoProfile}, {VOWL_ERROR_STORE_FULL, kReasonStoreFull}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    FormProfile->lvProfileList->GetItems()->GetItem(0)->SetSelected(true);
    sim.FailExport("VOWL_CopyProfileToCurrentSetting", c.result);
    ClearLog();
    messages_.clear();
    FormProfile->BtnProfileActivateClick(nullptr);
    EXPECT_TRUE(CallsOf("VOWL_ReadCCX2Cont").empty());
    EXPECT_TRUE(DebugSaw("VOWL_CopyProfileToCurrentSetting(Open) failed"));
    EXPECT_EQ(messages_, std::vector<std::string>{std::string(kProfileNotActivated) + c.reason});
  }
}

// On older systems activation hands single sign-on over in a fixed order; a profile with
// single sign-on writes its settings, one without gives it up.
TEST_F(ProfilesTest, SingleSignOnOnOlderSystems) {
  StartProfiles(9);
  WLANPROFILE before = Open("Before");
  WLANPROFILE plain = Open("Plain");
  WLANPROFILE sso = Open("Sso");
  sso.ssoInfo.bUseSSO = 1;
  sso.ssoInfo.bEnablePersConn = 1;
  sso.ssoInfo.nSavePassword = 2;
  for (const WLANPROFILE& p : {before, plain, sso}) Store(p);
  VOWLAPI.VOWL_CopyProfileToCurrentSetting("Before");
  TFormProfile* f = FormProfile;
  f->RefreshProfileList();
  auto select = [&](const char* name) {
    for (int i = 0; i < static_cast<int>(Names().size()); ++i)
      if (Names()[i] == name) f->lvProfileList->GetItems()->GetItem(i)->SetSelected(true);
  };
  const std::vector<std::string> sso_calls = {"VOWL_WriteSSOReleaseSUP",  "VOWL_WriteSSOProfileAndFunc",
                                              "VOWL_WriteSSOSetting",     "VOWL_WriteSSOEnablePersConn",
                                              "VOWL_WriteSSOSavePassword", "VOWL_CopyProfileToCurrentSetting",
                                              "VOWL_ResetSSOFeature"};
  auto order = [&] {
    std::vector<std::string> out;
    for (const std::string& c : Calls()) {
      const std::string name = c.substr(0, c.find('('));
      for (const std::string& s : sso_calls)
        if (name == s) out.push_back(c);
    }
    return out;
  };
  select("Plain");
  ClearLog();
  f->BtnProfileActivateClick(nullptr);
  EXPECT_EQ(order(), (std::vector<std::string>{"VOWL_WriteSSOReleaseSUP(0)", "VOWL_WriteSSOProfileAndFunc(Before, 1)",
                                               "VOWL_WriteSSOProfileAndFunc(Plain, 1)", "VOWL_WriteSSOReleaseSUP(0)",
                                               "VOWL_CopyProfileToCurrentSetting(Plain)", "VOWL_ResetSSOFeature()"}));
  select("Sso");
  ClearLog();
  f->BtnProfileActivateClick(nullptr);
  EXPECT_EQ(order(), (std::vector<std::string>{"VOWL_WriteSSOReleaseSUP(0)", "VOWL_WriteSSOProfileAndFunc(Plain, 1)",
                                               "VOWL_WriteSSOSetting(use=1, profile=Sso)",
                                               "VOWL_WriteSSOEnablePersConn(1)", "VOWL_WriteSSOSavePassword(2)",
                                               "VOWL_WriteSSOProfileAndFunc(Sso, 0)",
                                               "VOWL_CopyProfileToCurrentSetting(Sso)"}));
  // Newer systems make no single-sign-on call.
  sim.SetOSCode(12);
  select("Plain");
  ClearLog();
  f->BtnProfileActivateClick(nullptr);
  EXPECT_EQ(order(), std::vector<std::string>{"VOWL_CopyProfileToCurrentSetting(Plain)"});
}
