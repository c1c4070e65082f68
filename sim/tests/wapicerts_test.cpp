// The WAPI certificate store of VoCertMgr.dll over certificates made by the test, and the
// X.509 reader under it.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VoCertMgr.h"
#include "testcerts.h"
#include "vosim.h"
#include "wapicerts.h"
#include "x509.h"

// The process environment, copied into each spawned child's environment below.
extern char** environ;

namespace {

using vosim::testcerts::Factory;
using vosim::testcerts::Options;

// Pads with zero bytes to exactly 256, so a callee that reads a fixed 256-byte path field stays
// inside the string; a longer path is cut to 256 bytes.
std::string Path256(const std::string& p) {
  std::string s = p;
  s.resize(256, '\0');
  return s;
}

class WapiCertStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own folder, so state and certificates never carry over between tests.
    char tmpl[] = "/tmp/vosim-wapi-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    setenv("VOSIM_STATE_DIR", (root_ + "/state").c_str(), 1);
    // Runs after VOSIM_STATE_DIR points at the fresh folder, so the clear applies to this test's
    // store.
    SIM_ClearWapiCerts();
    certs_ = std::make_unique<Factory>(root_ + "/certs");
    // The AS carries an O= entry, so every certificate it issues names "O = Corvane Test, CN =
    // Test AS" as its issuer.
    as_ = certs_->SelfSigned("as.cer", "Test AS", {.serial = {0x0A}, .organisation = "Corvane Test"});
    user1_ = certs_->Issued("user1.cer", "Station One", "as.cer", {.serial = {0x12, 0x34}});
    // DER, and a serial with its high bit set: its DER content starts with a 0 byte.
    user2_ = certs_->Issued("user2.cer", "Station Two", "as.cer", {.serial = {0x80, 0x01}, .pem = false});
    store_ = std::make_unique<WAPI_CERT_STORE>();
  }
  // The path is single-quoted for the shell, which is enough for the mkdtemp names used here.
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }

  int Install(const std::string& user, const std::string& as) {
    return VoCertMgr_WriteUserASCert(store_.get(), Path256(user).c_str(), Path256(as).c_str());
  }
  int InstallExtra(const std::string& as, int entry) {
    return VoCertMgr_WriteExtraASCertByIndex(store_.get(), Path256(as).c_str(), entry);
  }
  std::vector<std::string> Subjects() {
    VoCertMgr_GetCert(store_.get());
    std::vector<std::string> out;
    for (ULONG i = 0; i < store_->nCertCount; ++i) out.push_back(store_->certs[i].userCert.chSubject);
    return out;
  }

  std::string root_, as_, user1_, user2_;
  std::unique_ptr<Factory> certs_;
  std::unique_ptr<WAPI_CERT_STORE> store_;
};

TEST_F(WapiCertStore, InstallResultCodes) {
  const std::string other = certs_->SelfSigned("other-as.cer", "Other AS");
  // Issued by other-as.cer, so its issuer is a different AS than as_.
  const std::string foreign = certs_->Issued("foreign.cer", "Station Foreign", "other-as.cer");
  // Same name as the AS, another key: its name matches but its signature does not.
  const std::string impostor = certs_->SelfSigned("impostor.cer", "Test AS", {.organisation = "Corvane Test"});
  const std::string signedByImpostor = certs_->Issued("by-impostor.cer", "Station Three", "impostor.cer");
  // Issued by as.cer and so not self-issued, which is what the AS checks reject.
  const std::string subordinate = certs_->Issued("sub-as.cer", "Sub AS", "as.cer");
  const std::string garbage = certs_->Raw("garbage.cer", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
  // One byte over the reader's file size cap, so the file is refused before any parsing.
  const std::string huge = certs_->Raw("huge.cer", std::string(vosim::x509::kMaxFileBytes + 1, '0'));
  struct Case { const char* what; std::string user, as; int result; } cases[] = {
      {"missing user file", root_ + "/none.cer", as_, VOCERT_ERR_USER_INVALID},
      {"user file not a certificate", garbage, as_, VOCERT_ERR_USER_INVALID},
      {"user file over the size cap", huge, as_, VOCERT_ERR_USER_INVALID},
      {"user path is a directory", root_, as_, VOCERT_ERR_USER_INVALID},
      {"AS file not a certificate", user1_, garbage, VOCERT_ERR_AS_INVALID},
      {"AS not self-issued", user1_, subordinate, VOCERT_ERR_AS_ISSUER},
      {"user issued by another AS", foreign, as_, VOCERT_ERR_MISMATCH},
      {"user signed by a same-named key", signedByImpostor, as_, VOCERT_ERR_MISMATCH},
      {"PEM user with its AS", user1_, as_, VOCERT_OK},
      {"the same again", user1_, as_, VOCERT_ERR_INSTALLED},
      {"DER user with its AS", user2_, as_, VOCERT_OK},
  };
  // The cases run in order: "the same again" gives VOCERT_ERR_INSTALLED only because the case
  // before it installed user1_.
  for (const Case& c : cases) EXPECT_EQ(Install(c.user, c.as), c.result) << c.what;
  // A store whose folder cannot be used: nothing is installed, and the result says so.
  const std::string state = root_ + "/state";
  ASSERT_EQ(chmod(state.c_str(), 0770), 0);
  EXPECT_EQ(Install(certs_->Issued("unstored.cer", "Station Unstored", "as.cer"), as_), VOCERT_ERR_NOT_STORED);
  ASSERT_EQ(chmod(state.c_str(), 0700), 0);
  // Only the two successful installs are listed, so every failed case, the unstored one included,
  // left nothing behind.
  EXPECT_EQ(Subjects(), (std::vector<std::string>{"CN = Station One", "CN = Station Two"}));

  // Two entries exist, and i = 3 to 16 adds 14 more, making 16; the 17th install must then report
  // VOCERT_ERR_FULL.
  for (int i = 3; i <= 16; ++i)
    ASSERT_EQ(Install(certs_->Issued("u" + std::to_string(i) + ".cer", "Station " + std::to_string(i), "as.cer"), as_),
              VOCERT_OK);
  EXPECT_EQ(Install(certs_->Issued("u17.cer", "Station 17", "as.cer"), as_), VOCERT_ERR_FULL);
  EXPECT_EQ(Subjects().size(), 16u);
}

TEST_F(WapiCertStore, ExtraASResultCodes) {
  ASSERT_EQ(Install(user1_, as_), VOCERT_OK);
  // Same O and CN as the AS but a new key, so it matches the entry's AS by name and can stand as a
  // renewed certificate of it.
  const std::string renewed = certs_->SelfSigned("renewed.cer", "Test AS", {.organisation = "Corvane Test"});
  const std::string other = certs_->SelfSigned("other-as.cer", "Other AS");
  const std::string subordinate = certs_->Issued("sub-as.cer", "Sub AS", "as.cer");
  struct Case { const char* what; std::string as; int entry, result; } cases[] = {
      {"no such entry", renewed, 1, VOCERT_ERR_MISMATCH},
      {"not a certificate", user1_ + ".missing", 0, VOCERT_ERR_AS_INVALID},
      {"not self-issued", subordinate, 0, VOCERT_ERR_EXTRA_AS_ISSUER},
      {"another AS", other, 0, VOCERT_ERR_MISMATCH},
      {"the entry's own AS", as_, 0, VOCERT_ERR_INSTALLED},
      {"a renewed certificate of the AS", renewed, 0, VOCERT_OK},
      {"the same again", renewed, 0, VOCERT_ERR_INSTALLED},
  };
  // As above, the cases depend on their order: the second "renewed" install finds the first one
  // already there.
  for (const Case& c : cases) EXPECT_EQ(InstallExtra(c.as, c.entry), c.result) << c.what;
  const std::string state = root_ + "/state";
  ASSERT_EQ(chmod(state.c_str(), 0770), 0);
  EXPECT_EQ(InstallExtra(certs_->SelfSigned("unstored.cer", "Test AS", {.organisation = "Corvane Test"}), 0),
            VOCERT_ERR_NOT_STORED);
  ASSERT_EQ(chmod(state.c_str(), 0700), 0);
  // The renewed certificate is the first extra AS; i = 2 to 16 adds 15 more, reaching 16, so
  // r17.cer gets VOCERT_ERR_FULL.
  for (int i = 2; i <= 16; ++i)
    ASSERT_EQ(InstallExtra(certs_->SelfSigned("r" + std::to_string(i) + ".cer", "Test AS", {.organisation = "Corvane Test"}), 0),
              VOCERT_OK);
  EXPECT_EQ(InstallExtra(certs_->SelfSigned("r17.cer", "Test AS", {.organisation = "Corvane Test"}), 0), VOCERT_ERR_FULL);
  VoCertMgr_GetCert(store_.get());
  EXPECT_EQ(store_->certs[0].nExtraASCount, 16u);

  // Deleting entry 0's first extra leaves 15, numbered 0 to 14, so index 15 no longer exists and
  // the second delete returns 0.
  EXPECT_EQ(VoCertMgr_DeleteExtraASCertByIndex(store_.get(), 0, 0), 1);
  EXPECT_EQ(VoCertMgr_DeleteExtraASCertByIndex(store_.get(), 0, 15), 0);
  // Checked without another GetCert, so the delete calls must themselves update the store passed
  // to them.
  EXPECT_EQ(store_->certs[0].nExtraASCount, 15u);
}

TEST_F(WapiCertStore, CertificateDetailsAndIdentities) {
  // user2_ is the DER certificate with serial 0x8001, which exercises both the DER reader and the
  // leading zero byte.
  ASSERT_EQ(Install(user2_, as_), VOCERT_OK);
  ASSERT_EQ(VoCertMgr_GetCert(store_.get()), 1);
  ASSERT_EQ(store_->nCertCount, 1u);
  const WAPI_CERT_LIST_EX& e = store_->certs[0];
  vosim::x509::Cert user;
  std::string error;
  // The test reads the same file with the X.509 reader, so the store's fields are compared against
  // a parse done independently.
  ASSERT_TRUE(vosim::x509::ReadFile(user2_, user, error)) << error;

  EXPECT_EQ(e.userCert.nVersion, 3u);
  EXPECT_EQ(e.userCert.nType, 1u);
  // 0x8001 as a DER INTEGER is 00 80 01; least significant first: 01 80 00.
  ASSERT_EQ(e.userCert.nSerialLen, 3u);
  EXPECT_EQ(std::vector<uint8_t>(e.userCert.serial, e.userCert.serial + 3), (std::vector<uint8_t>{0x01, 0x80, 0x00}));
  EXPECT_STREQ(e.userCert.chSubject, "CN = Station Two");
  EXPECT_STREQ(e.userCert.chIssuer, "O = Corvane Test, CN = Test AS");
  EXPECT_STREQ(e.asCert.chSubject, "O = Corvane Test, CN = Test AS");
  EXPECT_EQ(e.userCert.chValidFrom, user.NotBeforeText());
  EXPECT_EQ(e.userCert.chValidTo, user.NotAfterText());
  EXPECT_EQ(strlen(e.userCert.chValidTo), 19u);

  WAPI_IDENTITY id{};
  ASSERT_EQ(VoCertMgr_GetIdentity(VOCERT_IDENTITY_KIND_USER, e.userCert.nIdentityKey1, e.userCert.nIdentityKey2, &id), 1);
  std::vector<uint8_t> want = user.subjectDer;
  want.insert(want.end(), user.issuerDer.begin(), user.issuerDer.end());
  want.insert(want.end(), user.serialDer.begin(), user.serialDer.end());
  EXPECT_EQ(std::vector<uint8_t>(id.data, id.data + id.nLength), want);
  WAPI_IDENTITY asId{};
  // The AS lookup uses only the first key, so 0 is passed as the second.
  ASSERT_EQ(VoCertMgr_GetIdentity(VOCERT_IDENTITY_KIND_AS, e.asCert.nIdentityKey1, 0, &asId), 1);
  EXPECT_NE(std::vector<uint8_t>(asId.data, asId.data + asId.nLength), want);
  // Keys of another certificate, or the AS kind with user keys, find nothing.
  EXPECT_EQ(VoCertMgr_GetIdentity(VOCERT_IDENTITY_KIND_USER, e.userCert.nIdentityKey1, e.userCert.nIdentityKey2 + 7, &id), 0);
  EXPECT_EQ(id.nLength, 0);

  // Long names: the identity stays within the 255 bytes a profile stores.
  const Options longNames{.organisation = std::string(60, 'o')};
  // Both names of the user certificate hold 60 bytes of O and 60 of CN, so subject plus issuer
  // plus serial exceed 255 bytes and the identity must stop at that length.
  const std::string longAs = certs_->SelfSigned("long-as.cer", std::string(60, 'a'), longNames);
  ASSERT_EQ(Install(certs_->Issued("long.cer", std::string(60, 'u'), "long-as.cer", longNames), longAs), VOCERT_OK);
  VoCertMgr_GetCert(store_.get());
  const WAPI_CERT_INFO& lu = store_->certs[1].userCert;
  ASSERT_EQ(VoCertMgr_GetIdentity(VOCERT_IDENTITY_KIND_USER, lu.nIdentityKey1, lu.nIdentityKey2, &id), 1);
  EXPECT_EQ(id.nLength, 255);
  // GetCertIndex matches the subject text; the long-named entry is the second one, index 1, and an
  // unknown subject gives -1.
  EXPECT_EQ(VoCertMgr_GetCertIndex(store_.get(), lu.chSubject), 1);
  EXPECT_EQ(VoCertMgr_GetCertIndex(store_.get(), "CN = Nobody"), -1);
}

TEST_F(WapiCertStore, OrderAfterMovesAndDeletesSurvivesReloading) {
  const std::string user3 = certs_->Issued("user3.cer", "Station Three", "as.cer");
  for (const std::string& u : {user1_, user2_, user3}) ASSERT_EQ(Install(u, as_), VOCERT_OK);
  VoCertMgr_GetCert(store_.get());
  // Remembers Station Three's identity key so the test can show it follows the entry through the
  // moves and the reload.
  const ULONG key3 = store_->certs[2].userCert.nIdentityKey1;

  // The third argument picks the direction (1 up, 0 down). Starting from One, Two, Three: moving
  // index 2 up gives One, Three, Two, and moving index 0 down then gives Three, One, Two.
  EXPECT_EQ(VoCertMgr_MoveCert(store_.get(), 2, 1), 1);  // Three up
  EXPECT_EQ(VoCertMgr_MoveCert(store_.get(), 0, 0), 1);  // One down
  EXPECT_EQ(VoCertMgr_MoveCert(store_.get(), 0, 1), 0);  // nothing above the first
  EXPECT_EQ(VoCertMgr_MoveCert(store_.get(), 2, 0), 0);  // nothing below the last
  // Index 2 now holds Two; once it is deleted, index 2 is past the end, so the second delete
  // returns 0.
  EXPECT_EQ(VoCertMgr_DeleteUserASCertByIndex(store_.get(), 2), 1);  // Two
  EXPECT_EQ(VoCertMgr_DeleteUserASCertByIndex(store_.get(), 2), 0);
  const std::vector<std::string> order = {"CN = Station Three", "CN = Station One"};
  EXPECT_EQ(Subjects(), order);

  // What another process reads: the same order and keys, from a file only the user reads.
  vosim::WapiCerts again;
  // A separate WapiCerts reads the saved file directly, as another process would, so order and
  // keys must come from disk, not from the store in memory.
  ASSERT_EQ(again.Load(), 1) << again.error;
  ASSERT_EQ(again.entries.size(), 2u);
  EXPECT_EQ(again.entries[0].user.cert.subject, order[0]);
  EXPECT_EQ(again.entries[0].user.id, key3);
  struct stat st {};
  ASSERT_EQ(stat(vosim::WapiCerts::Path().c_str(), &st), 0);
  // The file must be readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // New keys never repeat one in use.
  ASSERT_EQ(Install(user2_, as_), VOCERT_OK);
  VoCertMgr_GetCert(store_.get());
  // Reinstalling Station Two creates a new entry whose key must differ from the one Station Three
  // still holds.
  EXPECT_NE(store_->certs[2].userCert.nIdentityKey1, key3);
}

// A damaged line of the store costs that entry alone: it is kept beside the store and taken
// out of it, the other entries stay, and the store works on.
TEST_F(WapiCertStore, ADamagedEntryIsSetAsideAndTheOthersStay) {
  // Two entries, so damaging one can be shown to leave the other.
  ASSERT_EQ(Install(user1_, as_), VOCERT_OK);
  ASSERT_EQ(Install(user2_, as_), VOCERT_OK);
  const std::string path = vosim::WapiCerts::Path();
  std::string text;
  {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    text = ss.str();
  }
  // The first entry's user certificate loses bytes from its middle.
  const size_t at = text.find("Entry=");
  const size_t end = text.find('\n', at);
  std::string damaged = text.substr(at, end - at);
  // Four characters, 40 past the line's first comma, are replaced by "zz", which breaks that
  // entry's encoded certificate while the line keeps its shape.
  damaged.replace(damaged.find(',') + 40, 4, "zz");
  text.replace(at, end - at, damaged);
  std::ofstream(path) << text;
  // Reading the store is what finds the damage: only Station Two is listed afterwards.
  EXPECT_EQ(Subjects(), std::vector<std::string>{"CN = Station Two"});
  std::ifstream bad(path + ".bad");
  std::string kept((std::istreambuf_iterator<char>(bad)), std::istreambuf_iterator<char>());
  // The damaged line must appear in the .bad file whole, framed by newlines on both sides.
  EXPECT_NE(kept.find("\n" + damaged + "\n"), std::string::npos);
  std::ifstream now(path);
  std::string left((std::istreambuf_iterator<char>(now)), std::istreambuf_iterator<char>());
  // The damaged line is gone from the store file itself, not only skipped when read.
  EXPECT_EQ(left.find(damaged), std::string::npos);
  // The store works on: the lost certificate installs again.
  EXPECT_EQ(Install(user1_, as_), VOCERT_OK);
  EXPECT_EQ(Subjects().size(), 2u);
}

// Run only as a child of TwoProcessesInstallingAtOnceLoseNone: once VOSIM_TEST_CERTS/go
// exists, installs u<first>.cer to u<first + 7>.cer of that folder with as.cer.
TEST(WapiCertInstaller, DISABLED_Install) {
  const char* dir = getenv("VOSIM_TEST_CERTS");
  const char* first = getenv("VOSIM_TEST_FIRST");
  ASSERT_TRUE(dir && first);
  const std::string d = dir;
  // The ready file tells the parent that this child is running and waiting for go.
  std::ofstream(d + "/ready-" + first) << "ready";
  struct stat st;
  // Waits for the go file in 1 ms steps, about 30 s at most; if it never appears, the installs
  // start anyway.
  for (int i = 0; i < 30000 && stat((d + "/go").c_str(), &st) != 0; ++i) usleep(1000);
  auto store = std::make_unique<WAPI_CERT_STORE>();
  // Eight certificates from first: the children get 1 and 9, so together they cover u1 to u16,
  // exactly the 16 the store holds.
  for (int i = atoi(first); i < atoi(first) + 8; ++i) {
    const std::string user = d + "/u" + std::to_string(i) + ".cer";
    EXPECT_EQ(VoCertMgr_WriteUserASCert(store.get(), Path256(user).c_str(), Path256(d + "/as.cer").c_str()), VOCERT_OK)
        << user;
  }
}

// Two programs installing certificates at the same moment: every certificate stays, as each
// change is read, made and saved under the state directory's lock.
TEST_F(WapiCertStore, TwoProcessesInstallingAtOnceLoseNone) {
  // Only the files are needed here; the children install them, so the paths returned are not kept.
  for (int i = 1; i <= 16; ++i)
    certs_->Issued("u" + std::to_string(i) + ".cer", "Station " + std::to_string(i), "as.cer");
  const std::string dir = certs_->Dir();
  std::vector<pid_t> pids;
  for (const char* first : {"1", "9"}) {
    std::vector<std::string> env;
    // Only VOSIM_TEST_ variables are dropped, so VOSIM_STATE_DIR from SetUp passes through and
    // both children use this test's store.
    for (char** e = environ; *e; ++e)
      if (strncmp(*e, "VOSIM_TEST_", 11) != 0) env.emplace_back(*e);
    env.push_back("VOSIM_TEST_CERTS=" + dir);
    env.push_back(std::string("VOSIM_TEST_FIRST=") + first);
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    // Runs this same test binary again, limited to the disabled installer test.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=WapiCertInstaller.DISABLED_Install";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    pids.push_back(pid);
  }
  // Both start installing at once.
  auto exists = [](const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
  };
  // Waits up to about 30 s for both children to report ready, then creates go so their installs
  // overlap.
  for (int i = 0; i < 30000 && !(exists(dir + "/ready-1") && exists(dir + "/ready-9")); ++i) usleep(1000);
  std::ofstream(dir + "/go") << "go";
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "installer " << pid << " failed";
  }
  // Sorted, because the two children's installs may interleave in any order; only the set of 16
  // subjects is checked.
  std::vector<std::string> subjects = Subjects();
  std::sort(subjects.begin(), subjects.end());
  std::vector<std::string> expected;
  for (int i = 1; i <= 16; ++i) expected.push_back("CN = Station " + std::to_string(i));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(subjects, expected);
}

TEST_F(WapiCertStore, NullArgumentsFailQuietly) {
  EXPECT_EQ(VoCertMgr_GetCert(nullptr), 0);
  EXPECT_EQ(VoCertMgr_GetIdentity(1, 1, 2, nullptr), 0);
  // Null arguments fail with the user-invalid code rather than crashing.
  EXPECT_EQ(VoCertMgr_WriteUserASCert(nullptr, nullptr, nullptr), VOCERT_ERR_USER_INVALID);
  EXPECT_EQ(VoCertMgr_IsLegal(nullptr), 0);
  // IsLegal accepts the path of a readable certificate file, here the DER user2_.
  EXPECT_EQ(VoCertMgr_IsLegal(user2_.c_str()), 1);
}

TEST(X509Reader, PemBundleAndStrictDer) {
  char tmpl[] = "/tmp/vosim-x509-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  Factory f(tmpl);
  const std::string a = f.SelfSigned("a.pem", "Alpha");
  const std::string b = f.Issued("b.der", "Beta", "a.pem", {.pem = false});
  auto bytes = [](const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::vector<vosim::x509::Cert> all;
  std::string error;
  // Two copies of the same PEM certificate in one buffer must parse as two certificates.
  const std::string bundle = bytes(a) + bytes(a);
  ASSERT_TRUE(vosim::x509::ParseAll((const uint8_t*)bundle.data(), bundle.size(), all, error)) << error;
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].subjectCN, "Alpha");
  EXPECT_TRUE(all[0].selfIssued);

  vosim::x509::Cert beta;
  ASSERT_TRUE(vosim::x509::ReadFile(b, beta, error)) << error;
  EXPECT_FALSE(beta.selfIssued);
  EXPECT_EQ(beta.issuerCN, "Alpha");
  // IssuedBy is one-way: Alpha issued Beta, but Beta did not issue Alpha.
  EXPECT_TRUE(vosim::x509::IssuedBy(beta, all[0]));
  EXPECT_FALSE(vosim::x509::IssuedBy(all[0], beta));
  // A DER certificate followed by anything else, or cut short, is no certificate.
  for (const std::string& broken : {bytes(b) + "x", bytes(b).substr(0, 40), std::string()}) {
    vosim::x509::Cert c;
    EXPECT_FALSE(vosim::x509::Parse((const uint8_t*)broken.data(), broken.size(), c, error));
  }
  // A Factory made here writes into tmpl, so the folder is removed by hand when the test ends.
  std::system((std::string("rm -rf '") + tmpl + "'").c_str());
}

}  // namespace
