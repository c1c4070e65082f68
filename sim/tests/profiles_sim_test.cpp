// Profile export and import, the next profile identifier, single sign-on and the EAP
// configuration stand-in of the simulated client library.
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "VoWLAPI.h"
#include "sim_events.h"
#include "vosim.h"
#include "winapi_ext.h"

namespace {

class SimProfiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = simtest::TestFolder("prof");
    ASSERT_FALSE(root_.empty());
    setenv("VOSIM_STATE_DIR", (root_ + "/state").c_str(), 1);
    if (!VoClock_IsVirtual()) VoClock_UseVirtual(1000);
    // VOSIM_SCENARIO is cleared so this fixture does not depend on a value set earlier in the
    // process.
    unsetenv("VOSIM_SCENARIO");
    SIM_Reset();
    // The profile calls in every test expect the library to be initialised first.
    ASSERT_EQ(VOWL_Initial("Corvane", nullptr), VOWL_ERROR_SUCCESS);
  }
  void TearDown() override { SIM_WaitIdle(5000); }

  static WLANPROFILE Profile(const char* name, LONG id = 1) { return simtest::HomeProfile(name, id); }
  void Write(const std::string& path, const std::string& text) {
    // Binary mode writes the text byte for byte, so cases such as the three control bytes reach
    // the file unchanged. An empty text leaves an empty file.
    std::ofstream(path, std::ios::binary) << text;
  }
  // Reads the whole file into one string; a file that cannot be opened gives an empty string.
  static std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::string root_;
};

TEST_F(SimProfiles, ExportThenImportGivesTheProfileBackAndASecondImportFindsItThere) {
  WLANPROFILE p = Profile("Home", 7);
  ASSERT_EQ(VOWL_WriteProfile("Home", &p), VOWL_ERROR_SUCCESS);
  const std::string path = root_ + "/home.prof";
  ASSERT_EQ(VOWL_ExportProfile("Home", path.c_str(), nullptr), VOWL_ERROR_SUCCESS);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // Only the permission bits are compared. 0600 lets the owner alone read and write the file.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file holds the key";
  EXPECT_EQ(access((path + ".tmp").c_str(), F_OK), -1) << "written in full, then renamed";

  // The profile is still stored, so importing it again is refused.
  EXPECT_EQ(VOWL_ImportProfile(path.c_str()), VOWL_ERROR_PROFILE_EXIST);
  ASSERT_EQ(VOWL_DeleteProfile("Home", FALSE), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_ImportProfile(path.c_str()), VOWL_ERROR_SUCCESS);
  WLANPROFILE back;
  memset(&back, 0, sizeof back);
  ASSERT_EQ(VOWL_ReadProfileData(&back, "Home"), VOWL_ERROR_SUCCESS);
  // memcmp compares every byte, so the import must reproduce the whole structure, not only the
  // fields a caller looks at.
  EXPECT_EQ(memcmp(&back, &p, sizeof p), 0);
  EXPECT_EQ(VOWL_ImportProfile(path.c_str()), VOWL_ERROR_PROFILE_EXIST);
  int n = 0;
  // A null list pointer asks only for the count; 1 shows the refused import added nothing.
  VOWL_ReadProfileList(nullptr, &n);
  EXPECT_EQ(n, 1);

  // Nothing to export, or nowhere to write it: 0, with the system's cause when a write failed
  // and none when the refusal failed no system call (whatever errno an earlier call left).
  struct Refusal {
    const char* name;
    std::string path;
    int cause;
  };
  // An unknown profile and an empty path fail before any system call. A missing folder fails with
  // ENOENT, and the test root, which is a directory, fails with EISDIR.
  for (const Refusal& r : {Refusal{"Nobody", root_ + "/x.prof", 0}, Refusal{"Home", "", 0},
                           Refusal{"Home", root_ + "/missing/dir/x.prof", ENOENT}, Refusal{"Home", root_, EISDIR}}) {
    // errno is set to a value none of the cases expects, so a cause of 0 shows the library wrote 0
    // itself rather than passing on a leftover errno. cause starts at -1 to show it was written at
    // all.
    errno = EACCES;
    int cause = -1;
    EXPECT_EQ(VOWL_ExportProfile(r.name, r.path.c_str(), &cause), 0) << r.name << " " << r.path;
    EXPECT_EQ(cause, r.cause) << r.name << " " << r.path;
  }
  // A null cause pointer is accepted on failure too.
  EXPECT_EQ(VOWL_ExportProfile("Nobody", (root_ + "/x.prof").c_str(), nullptr), 0);
}

// The client finds the active profile by its name in any letter case, so a name that
// differs from a stored one only in case is taken: the duplicate check and the import say so.
TEST_F(SimProfiles, ANameTakenInAnyLetterCaseIsADuplicate) {
  WLANPROFILE p = Profile("CorvaneHome");
  ASSERT_EQ(VOWL_WriteProfile("CorvaneHome", &p), VOWL_ERROR_SUCCESS);
  for (const char* name : {"CorvaneHome", "corvanehome", "CORVANEHOME"})
    EXPECT_EQ(VOWL_CheckDuplicatedProfileName(name), VOWL_ERROR_PROFILE_EXIST) << name;
  EXPECT_EQ(VOWL_CheckDuplicatedProfileName("CorvaneHome2"), VOWL_ERROR_SUCCESS);

  // Writing a second profile whose name differs only in case succeeds. Only the duplicate check
  // and the import refuse such a name.
  WLANPROFILE lower = Profile("corvanehome");
  ASSERT_EQ(VOWL_WriteProfile("corvanehome", &lower), VOWL_ERROR_SUCCESS);
  const std::string path = root_ + "/lower.prof";
  ASSERT_EQ(VOWL_ExportProfile("corvanehome", path.c_str(), nullptr), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_DeleteProfile("corvanehome", FALSE), VOWL_ERROR_SUCCESS);
  // With the lower-case profile deleted, the mixed-case one still matches it, so the import is
  // refused and the count stays 1.
  EXPECT_EQ(VOWL_ImportProfile(path.c_str()), VOWL_ERROR_PROFILE_EXIST);
  int n = 0;
  VOWL_ReadProfileList(nullptr, &n);
  EXPECT_EQ(n, 1);
}

TEST_F(SimProfiles, ImportReadsTheFileStrictly) {
  WLANPROFILE p = Profile("Home");
  ASSERT_EQ(VOWL_WriteProfile("Home", &p), VOWL_ERROR_SUCCESS);
  const std::string good = root_ + "/good.prof";
  ASSERT_EQ(VOWL_ExportProfile("Home", good.c_str(), nullptr), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_DeleteProfile("Home", FALSE), VOWL_ERROR_SUCCESS);
  const std::string text = Read(good);
  // The exported file is a header followed by one "Profile=" line, and the cases below are built
  // from that line.
  const size_t at = text.find("Profile=");
  ASSERT_NE(at, std::string::npos);
  // record is that line including its newline, so appending it to the text gives a second record.
  const std::string record = text.substr(at, text.find('\n', at) - at + 1);
  // The record is hex, two characters per byte. The 8 characters of "Profile=" plus 8 more for
  // bytes 0 to 3 reach byte 4. Its two characters become "21", which is 0x21 = 33.
  std::string longSsid = text;
  // SSID length (offset 4) set to 33.
  longSsid.replace(at + 8 + 8, 2, "21");

  // Each case is one file text and the result the import must give for it.
  const struct {
    const char* what;
    std::string text;
    int result;
  } cases[] = {
      {"no record", "[VoProfile]\nVersion=1\n", VOWL_ERROR_NO_PROFILE},
      {"two records", text + record, VOWL_ERROR_PROFILE_MORE_THAN_ONE},
      {"another header", "[Other]\nVersion=1\n" + record, VOWL_ERROR_NO_PROFILE},
      {"unknown version", "[VoProfile]\nVersion=2\n" + record, VOWL_ERROR_NO_PROFILE},
      {"unknown key", text + "Colour=red\n", VOWL_ERROR_NO_PROFILE},
      {"short record", "[VoProfile]\nVersion=1\nProfile=00FF\n", VOWL_ERROR_NO_PROFILE},
      {"not hexadecimal", "[VoProfile]\nVersion=1\nProfile=" + std::string(2 * sizeof(WLANPROFILE), 'Z') + "\n",
       VOWL_ERROR_NO_PROFILE},
      {"SSID beyond its field", longSsid, VOWL_ERROR_NO_PROFILE},
      {"empty file", "", VOWL_ERROR_NO_PROFILE},
      {"binary", std::string("\0\1\2", 3), VOWL_ERROR_NO_PROFILE},
  };
  // Every case overwrites the same case.prof, so no case sees another's text.
  for (const auto& c : cases) {
    const std::string path = root_ + "/case.prof";
    Write(path, c.text);
    EXPECT_EQ(VOWL_ImportProfile(path.c_str()), c.result) << c.what;
  }
  // Home was deleted before the cases ran, so a count of 0 shows none of them stored anything.
  int n = 0;
  VOWL_ReadProfileList(nullptr, &n);
  EXPECT_EQ(n, 0) << "no damaged file adds a profile";
  // 0 stays for a profile read but not stored.
  EXPECT_EQ(VOWL_ImportProfile((root_ + "/none.prof").c_str()), VOWL_ERROR_NO_PROFILE) << "a file that cannot be read";
  // A directory path is refused the same way as an unreadable file.
  EXPECT_EQ(VOWL_ImportProfile(root_.c_str()), VOWL_ERROR_NO_PROFILE) << "a folder";
  // The untouched export still imports, so the refusals above came from the file contents and not
  // from the store.
  EXPECT_EQ(VOWL_ImportProfile(good.c_str()), VOWL_ERROR_SUCCESS);
}

TEST_F(SimProfiles, NextProfileIdFollowsTheHighestStoredOne) {
  char id[128];
  // An empty store starts the numbering at 1.
  ASSERT_EQ(VOWL_GetNextProfileID(id), VOWL_ERROR_SUCCESS);
  EXPECT_STREQ(id, "1");
  WLANPROFILE a = Profile("A", 4), b = Profile("B", 12);
  VOWL_WriteProfile("A", &a);
  VOWL_WriteProfile("B", &b);
  // The next ID is the highest stored one plus one: 12 + 1 = 13. The lower ID 4 plays no part.
  VOWL_GetNextProfileID(id);
  EXPECT_STREQ(id, "13");
  WLANPROFILE top = Profile("C", 0x7FFFFFFF);
  VOWL_WriteProfile("C", &top);
  // At 0x7FFFFFFF = 2147483647, one more would leave the signed 32-bit range, so the ID given
  // stays 2147483647.
  VOWL_GetNextProfileID(id);
  EXPECT_STREQ(id, "2147483647") << "stays within 32 bits";
}

TEST_F(SimProfiles, SingleSignOnIsKeptAndSurvivesAReload) {
  WLANPROFILE p = Profile("Office");
  VOWL_WriteProfile("Office", &p);
  SSO_SETTING s;
  memset(&s, 0, sizeof s);
  // Two non-zero spots make the byte comparison after the reload meaningful, since an all-zero
  // setting would match a cleared one.
  s.data[4] = 1;
  strcpy(reinterpret_cast<char*>(s.data + 524), "Office");
  ASSERT_EQ(VOWL_WriteSSOSetting(s), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_WriteSSOEnablePersConn(1), VOWL_ERROR_SUCCESS);
  ASSERT_EQ(VOWL_WriteSSOSavePassword(2), VOWL_ERROR_SUCCESS);
  // 2 is accepted, while 7 is refused with 0.
  EXPECT_EQ(VOWL_WriteSSOSavePassword(7), 0);
  // Single sign-on can name only a stored profile.
  EXPECT_EQ(VOWL_WriteSSOProfileAndFunc("Nobody", 0), VOWL_ERROR_NO_PROFILE);
  ASSERT_EQ(VOWL_WriteSSOProfileAndFunc("Office", 0), VOWL_ERROR_SUCCESS);

  // A reload returning 1 reads the settings back from the saved state rather than from memory.
  ASSERT_EQ(SIM_ReloadState(), 1);
  SSO_SETTING back;
  ASSERT_EQ(VOWL_ReadSSOInfo(&back), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(memcmp(&back, &s, sizeof s), 0);
  char name[128];
  VOWL_ReadSSOCurrProfileName(name);
  EXPECT_STREQ(name, "Office");

  // The profile gives single sign-on up; a reset clears everything.
  VOWL_WriteSSOProfileAndFunc("Office", 1);
  VOWL_ReadSSOCurrProfileName(name);
  EXPECT_STREQ(name, "");
  // The profile is set back with 0 before the reset, so it is the reset itself that empties the
  // name below.
  VOWL_WriteSSOProfileAndFunc("Office", 0);
  ASSERT_EQ(VOWL_ResetSSOFeature(), VOWL_ERROR_SUCCESS);
  VOWL_ReadSSOInfo(&back);
  // The byte set at offset 4 comes back 0, so the reset cleared the stored setting, not only the
  // profile name.
  EXPECT_EQ(back.data[4], 0);
  VOWL_ReadSSOCurrProfileName(name);
  EXPECT_STREQ(name, "");
}

TEST_F(SimProfiles, EapConfigurationStandInFillsTheBlob) {
  // An unstored profile: the caller's blob and its length are filled.
  WLANPROFILE p;
  memset(&p, 0, sizeof p);
  ULONG len = 0;
  // The checks below need len to count the blob's text up to its first zero byte and to fit inside
  // the field.
  ASSERT_EQ(VOWL_StartEapHostPeerInvokeConfigUI("", &len, p.pEapFastConfigBlob), VOWL_ERROR_SUCCESS);
  EXPECT_GT(len, 0u);
  EXPECT_LE(len, sizeof p.pEapFastConfigBlob);
  EXPECT_EQ(strnlen(reinterpret_cast<char*>(p.pEapFastConfigBlob), sizeof p.pEapFastConfigBlob), len);

  // A stored profile keeps it; an unknown one fails.
  WLANPROFILE fast = Profile("Fast");
  VOWL_WriteProfile("Fast", &fast);
  // For a stored profile, null length and blob pointers are accepted. The result goes into the
  // stored profile, which is read back below.
  ASSERT_EQ(VOWL_StartEapHostPeerInvokeConfigUI("Fast", nullptr, nullptr), VOWL_ERROR_SUCCESS);
  WLANPROFILE back;
  memset(&back, 0, sizeof back);
  VOWL_ReadProfileData(&back, "Fast");
  EXPECT_GT(back.dwLenEapFastConfigBlob, 0u);
  EXPECT_EQ(VOWL_StartEapHostPeerInvokeConfigUI("Nobody", nullptr, nullptr), VOWL_ERROR_NO_PROFILE);
}

TEST_F(SimProfiles, ReadProfileDataLeavesTheCcxWordAndAdvancedMark) {
  WLANPROFILE p = Profile("Home");
  p.CCX2Control.word = 0x11;
  p.bSetAdvance = 1;
  VOWL_WriteProfile("Home", &p);
  WLANPROFILE back;
  memset(&back, 0, sizeof back);
  // This value was never written to the store, so finding it after the read shows the read leaves
  // the caller's word untouched.
  back.CCX2Control.word = 0x2200;
  ASSERT_EQ(VOWL_ReadProfileData(&back, "Home"), VOWL_ERROR_SUCCESS);
  EXPECT_EQ(back.CCX2Control.word, 0x2200u);
  // It comes back 0 though 1 was written, so the stored mark is not handed back by this read.
  EXPECT_EQ(back.bSetAdvance, 0);
  EXPECT_STREQ(back.strProfileName, "Home");
}

// The system's own profile store (kept in the state beside the client's profiles) is
// cleared for good by either deletion; the client's profiles stay; a store that cannot be
// saved is a failure.
TEST_F(SimProfiles, DeleteAllSystemProfilesClearsTheStoreAndKeepsTheClientsProfiles) {
  // Both deletion functions share one signature, so one loop runs the same checks on each of them.
  struct Case {
    const char* name;
    int (*remove)();
  } cases[] = {{"all", VOWL_WlanDeleteAllWindowsProfiles}, {"vendor's", VOWL_WlanDeleteAllCorvaneWindowsProfiles}};
  WLANPROFILE p = Profile("Home", 7);
  ASSERT_EQ(VOWL_WriteProfile("Home", &p), VOWL_ERROR_SUCCESS);
  const std::string state = root_ + "/state/vowlapi.state";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The access point's system profile in its place (a second line of it would be set aside).
    std::string stored = Read(state);
    // The leading newline keeps the search from matching a longer key that merely ends in
    // "APProfile=".
    const size_t at = stored.find("\nAPProfile=");
    ASSERT_NE(at, std::string::npos) << stored;
    // Replaces the text from after the newline to the line's end. This gives a known, non-empty
    // value to look for after the deletion.
    stored.replace(at + 1, stored.find('\n', at + 1) - at - 1, "APProfile=436F7276616E654150");
    Write(state, stored);
    // The reload makes the library take in the edited file before the deletion runs.
    ASSERT_EQ(SIM_ReloadState(), 1);

    EXPECT_EQ(c.remove(), VOWL_ERROR_SUCCESS);
    // Reloading after the deletion checks what was saved, not only what the library holds in
    // memory.
    ASSERT_EQ(SIM_ReloadState(), 1);
    const std::string text = Read(state);
    // The key stays with an empty value, and the value written above is gone from the whole file.
    EXPECT_NE(text.find("APProfile=\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("436F7276616E654150"), std::string::npos) << text;
    WLANPROFILE back;
    memset(&back, 0, sizeof back);
    EXPECT_EQ(VOWL_ReadProfileData(&back, "Home"), VOWL_ERROR_SUCCESS);
    // The client's profile is byte-for-byte what was written before either deletion.
    EXPECT_EQ(memcmp(&back, &p, sizeof p), 0);
  }

  // The state directory cannot be made (a file stands in its way).
  Write(root_ + "/blocked", "x");
  setenv("VOSIM_STATE_DIR", (root_ + "/blocked/state").c_str(), 1);
  for (const Case& c : cases) EXPECT_NE(c.remove(), VOWL_ERROR_SUCCESS) << c.name;
}

}  // namespace
