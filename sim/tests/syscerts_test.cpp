// The system's certificate stores as the client driver library lists them (read from
// certificates made by the test, thumbprints as the openssl tool computes them), and the
// 802.1X networks that judge a connection's method, credentials and certificates.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "VoWLAPI.h"
#include "testcerts.h"
#include "sim_events.h"
#include "vosim.h"
#include "winapi_ext.h"

namespace {

using vosim::testcerts::Factory;

using simtest::RecordEvent;

// The SHA-1 fingerprint the openssl tool gives, as bytes.
std::vector<uint8_t> ToolThumbprint(const std::string& path, bool der) {
  const std::string cmd = "openssl x509 -noout -fingerprint -sha1 " + std::string(der ? "-inform DER " : "") +
                          "-in '" + path + "'";
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return {};
  char line[256] = {};
  const bool got = fgets(line, sizeof line, f) != nullptr;
  pclose(f);
  std::vector<uint8_t> out;
  const char* eq = got ? strchr(line, '=') : nullptr;
  // Parses the tool's single output line, which has the form "SHA1 Fingerprint=AB:CD:…", starting
  // just past the '='. Each byte is two hex digits followed by a colon, so the pointer steps by 3.
  // For example, "AB:CD\n" yields 0xAB then 0xCD and stops at the newline. A failed popen, an
  // empty output or a missing '=' leaves the result empty, so a comparison against a listed
  // thumbprint then fails.
  for (const char* p = eq ? eq + 1 : ""; p[0] && p[1] && p[0] != '\n'; p += 3) out.push_back((uint8_t)strtoul(std::string(p, 2).c_str(), nullptr, 16));
  return out;
}

// Holds owned copies of one listed entry's names, expiry text and thumbprint bytes, so the entry
// can still be read after the library's array is freed.
struct Listed {
  std::string to, by, expiry;
  std::vector<uint8_t> blob;
};

class SimCerts : public ::testing::Test {
 protected:
  // Sets up in a fixed order. The state directory variable is set before any library call.
  // Certificates are written before the scenario text names their paths. The scenario variable is
  // unset so only the loaded text counts. The reset comes before the load. Pending events are
  // drained last, so each test starts with an empty queue.
  void SetUp() override {
    root_ = simtest::TestFolder("certs");
    ASSERT_FALSE(root_.empty());
    setenv("VOSIM_STATE_DIR", (root_ + "/state").c_str(), 1);
    certs_ = std::make_unique<Factory>(root_ + "/certs");
    ca_ = certs_->SelfSigned("ca.pem", "Corvane Test CA", {.organisation = "Corvane"});
    other_ = certs_->SelfSigned("other.der", "Other CA", {.pem = false});
    client_ = certs_->Issued("client.pem", "Station Alice", "ca.pem");
    // Sets the validity window from two hours to one hour before now, so this certificate is
    // already expired when it is listed.
    expired_ = certs_->Issued("expired.der", "Station Old", "ca.pem",
                              {.validFromSeconds = -7200, .validToSeconds = -3600, .pem = false});
    locked_ = certs_->Issued("locked.pem", "Station Locked", "ca.pem");
    // Keeps the PEM armour but gives a body that is not a valid certificate, which the listing has
    // to skip.
    broken_ = certs_->Raw("broken.pem", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
    // An 802.1X network per method under test; its server's certificate comes from the CA.
    const std::string world =
        "[World]\nConnectDelayMs=2000\n"
        "[Certificates]\nSystemRoots=0\nRoot=" + ca_ + "\nRoot=" + other_ + "\nRoot=" + broken_ +
        "\nUser=" + client_ + "\nUser=" + expired_ + "\nUserNonExportable=" + locked_ +
        "\n[Adapter0]\nDescription=Lab adapter\nHardwareID=HW1\n"
        "[Network0]\nSSID=CorpPeap\nBSSID=00:1C:F0:30:00:01\nSecurity=WPA2\nIdentity=alice\nPassword=secret\n"
        "EapMethod=PEAP\nServerCA=" + ca_ + "\n"
        "[Network1]\nSSID=CorpTls\nBSSID=00:1C:F0:30:00:02\nSecurity=WPA2\nEapMethod=TLS\nServerCA=" + ca_ + "\n";
    // Switches to the virtual clock only once per process, because a later SetUp finds it already
    // virtual.
    if (!VoClock_IsVirtual()) VoClock_UseVirtual(1000);
    unsetenv("VOSIM_SCENARIO");
    SIM_Reset();
    ASSERT_EQ(SIM_LoadScenarioText(world.c_str()), 1);
    ASSERT_NO_FATAL_FAILURE(simtest::SelectFirstAdapter(&adapter_, RecordEvent));
    Settle();
    Events();
  }
  void TearDown() override {
    // Waits for background work to finish before the folder is deleted, so no pending step reads
    // files that have been removed.
    SIM_WaitIdle(5000);
    std::system(("rm -rf '" + root_ + "'").c_str());
  }
  static void Settle(ULONG ms = 0) { simtest::Settle(ms); }
  static std::vector<DWORD> Events() { return simtest::TakeEvents(); }

  // Lists a store the way the pages do: the count, then the entries; then frees the list.
  std::vector<Listed> List(const char* store) {
    ULONG n = 0;
    // The first call passes no array and only asks for the entry count.
    EXPECT_EQ(VOWL_EnumCert(store, nullptr, &n), VOWL_ERROR_SUCCESS);
    std::vector<CERT_LIST_EX> a(n);
    std::vector<Listed> out;
    // An empty store returns here without a second call or a free.
    if (n == 0) return out;
    ULONG m = n;
    EXPECT_EQ(VOWL_EnumCert(store, a.data(), &m), VOWL_ERROR_SUCCESS);
    EXPECT_EQ(m, n);
    // Copies each entry, including the bytes pBlobData points to, before the array is handed to
    // VOWL_FreeCertArray below.
    for (const auto& e : a)
      out.push_back({e.chIssuedTo, e.chIssuedBy, e.chExpirationDate,
                     std::vector<uint8_t>(e.pBlobData, e.pBlobData + e.nBlobLength)});
    EXPECT_EQ(VOWL_FreeCertArray(a.data(), &m), VOWL_ERROR_SUCCESS);
    // The free is expected to reset the count to zero.
    EXPECT_EQ(m, 0u);
    return out;
  }
  // Wraps thumbprint bytes as the key blob that profiles and the exportability check take. An
  // empty vector gives a zero-length blob.
  KX_BLOB_KEY Blob(const std::vector<uint8_t>& b) {
    KX_BLOB_KEY k{};
    k.BlobLength = (ULONG)b.size();
    memcpy(k.BlobData, b.data(), b.size());
    return k;
  }

  // Connects with an 802.1X profile and returns the supplicant's events.
  std::vector<DWORD> Join(const char* ssid, ULONG method, ULONG inner, const char* id, const char* password,
                          BOOL serverCert, const KX_BLOB_KEY& ca, const KX_BLOB_KEY& user) {
    WLANPROFILE p = simtest::InfrastructureProfile(ssid, Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled);
    p.b8021X = 1;
    p.enumAuthenProtocol = method;
    p.enumTunnel = inner;
    p.bServerCert = serverCert;
    p.CA_cert = ca;
    // A client certificate is requested only for TLS. The other methods send the identity and
    // password.
    p.bClientCert = method == VOWL_EAP_TLS;
    p.user_cert = user;
    snprintf(p.chID, sizeof p.chID, "%s", id);
    snprintf(p.chPassword, sizeof p.chPassword, "%s", password);
    // Drains older events so that only this attempt's events are returned.
    Events();
    EXPECT_EQ(VOWL_SetWLANProfile(&p), VOWL_ERROR_SUCCESS);
    // Two seconds of virtual time match the scenario's ConnectDelayMs=2000, which gives the
    // attempt time to finish or fail.
    Settle(2000);
    WLAN_STATUS st;
    WLAN_STATUS_QUERY q{{0, 1, 0, 0, 0}};
    VOWL_QueryWLANStatus(&st, q);
    std::vector<DWORD> e = Events();
    // Appends 0 as a marker of success, since 0 never stands for a supplicant failure in these
    // checks.
    if (st.status == (ULONG)VoStatus_Connected) e.push_back(0);  // 0 marks success
    // Disassociates so the next case starts from an unconnected adapter.
    VOWL_Disassociate();
    Settle();
    return e;
  }

  std::string root_, ca_, other_, client_, expired_, locked_, broken_;
  std::unique_ptr<Factory> certs_;
  ADAPTER_INFO adapter_{};
};

TEST_F(SimCerts, StoresListNamesExpiryAndThumbprints) {
  const auto roots = List("ROOT");
  // Roots come in the order the scenario names them. The CA is self-signed, so its issued-to and
  // issued-by names match.
  ASSERT_EQ(roots.size(), 2u);  // the broken file is left out
  EXPECT_EQ(roots[0].to, "Corvane Test CA");
  EXPECT_EQ(roots[0].by, "Corvane Test CA");
  EXPECT_EQ(roots[0].blob, ToolThumbprint(ca_, false));
  EXPECT_EQ(roots[1].to, "Other CA");
  EXPECT_EQ(roots[1].blob, ToolThumbprint(other_, true));

  const auto mine = List("MY");
  ASSERT_EQ(mine.size(), 3u);
  EXPECT_EQ(mine[0].to, "Station Alice");
  EXPECT_EQ(mine[0].by, "Corvane Test CA");
  EXPECT_EQ(mine[0].blob, ToolThumbprint(client_, false));
  // A DER file is fingerprinted with -inform DER. The listing must give the same bytes as for the
  // PEM files.
  EXPECT_EQ(mine[1].blob, ToolThumbprint(expired_, true));
  // The expiry is year/month/day of notAfter: an hour ago for the expired one.
  const time_t ago = time(nullptr) - 3600;
  // Uses gmtime because the expiry is compared in UTC. tm_year counts from 1900 and tm_mon from 0,
  // hence the offsets.
  struct tm tm {};
  gmtime_r(&ago, &tm);
  char want[40];
  snprintf(want, sizeof want, "%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  EXPECT_EQ(mine[1].expiry, want);

  // The state directory's own certificates join the user's store.
  mkdir((root_ + "/state").c_str(), 0700);
  mkdir((root_ + "/state/usercerts").c_str(), 0700);
  std::system(("cp '" + other_ + "' '" + root_ + "/state/usercerts/mine.der'").c_str());
  EXPECT_EQ(List("MY").size(), 4u);

  // An unknown store name still returns 0 and overwrites the starting count of 5 with zero.
  ULONG n = 5;
  EXPECT_EQ(VOWL_EnumCert("CA", nullptr, &n), 0);
  EXPECT_EQ(n, 0u);
}

// The second call fills no more than the room it is given and tells how many there are.
TEST_F(SimCerts, SecondCallFillsOnlyItsRoom) {
  std::vector<CERT_LIST_EX> a(2);
  // Fills both entries with 0xEE so that any entry the call leaves untouched can be detected.
  memset(a.data(), 0xEE, sizeof(CERT_LIST_EX) * 2);
  ULONG room = 1;
  // With room for one entry, the call fills that one, reports the full count of 3 through room,
  // and returns BUFFER_TOO_SMALL.
  EXPECT_EQ(VOWL_EnumCert("MY", a.data(), &room), VOWL_ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(room, 3u);
  EXPECT_STREQ(a[0].chIssuedTo, "Station Alice");
  EXPECT_EQ((uint8_t)a[1].chIssuedTo[0], 0xEE);
  VOWL_FreeCertArray(a.data(), &room);
}

TEST_F(SimCerts, PrivateKeyExportability) {
  const auto mine = List("MY");
  ASSERT_EQ(mine.size(), 3u);
  // mine[2] is the non-exportable certificate because UserNonExportable entries are listed after
  // the User entries. The root's thumbprint is not in the user store.
  KX_BLOB_KEY alice = Blob(mine[0].blob), locked = Blob(mine[2].blob), unknown = Blob(List("ROOT")[0].blob);
  EXPECT_EQ(VOWL_IsExportablePrivateKey(&alice), 1);
  EXPECT_EQ(VOWL_IsExportablePrivateKey(&locked), 0);
  EXPECT_EQ(VOWL_IsExportablePrivateKey(&unknown), 0);
  KX_BLOB_KEY empty{};
  EXPECT_EQ(VOWL_IsExportablePrivateKey(&empty), 0);
}

// The system's trusted certificates come from its bundle file, a PEM file of several.
TEST_F(SimCerts, SystemBundleJoinsTheRoots) {
  std::ifstream a(ca_), b(client_);
  // Concatenates two PEM certificates into one bundle, the CA followed by the client certificate.
  std::string bundle = std::string(std::istreambuf_iterator<char>(a), {}) + std::string(std::istreambuf_iterator<char>(b), {});
  const std::string path = certs_->Raw("bundle.pem", bundle);
  const std::string world = "[Certificates]\nSystemRootFile=" + path + "\nRoot=" + ca_ +
                            "\n[Adapter0]\nDescription=Lab adapter\nHardwareID=HW1\n";
  ASSERT_EQ(SIM_LoadScenarioText(world.c_str()), 1);
  const auto roots = List("ROOT");
  // The CA appears both in the bundle and as a Root, yet is listed once. The earlier world's other
  // roots are absent, so the load replaced them.
  ASSERT_EQ(roots.size(), 2u);  // the CA once, though named twice
  EXPECT_EQ(roots[1].to, "Station Alice");
}

TEST_F(SimCerts, NetworksJudgeMethodCredentialsAndCertificates) {
  const auto roots = List("ROOT");
  const auto mine = List("MY");
  const KX_BLOB_KEY none{}, ca = Blob(roots[0].blob), other = Blob(roots[1].blob), alice = Blob(mine[0].blob),
                    old = Blob(mine[1].blob);
  // Each case should end in exactly one of three outcomes: connected (0), identity rejected, or
  // authentication timeout.
  const DWORD kRejected = RS_CBS_AU_STATUS_CLIENT_IDENTITY_REJECTED, kTimeout = RS_CBS_AU_STATUS_AUTH_TIMEOUT;
  struct Case {
    const char* what;
    const char* ssid;
    ULONG method, inner;
    const char *id, *password;
    BOOL serverCert;
    KX_BLOB_KEY ca, user;
    DWORD result;  // 0: connected
  } cases[] = {
      {"PEAP, any trusted authority", "CorpPeap", VOWL_EAP_PEAP, 26, "alice", "secret", 1, none, none, 0},
      {"PEAP, the server's authority chosen", "CorpPeap", VOWL_EAP_PEAP, 26, "alice", "secret", 1, ca, none, 0},
      {"PEAP, wrong password", "CorpPeap", VOWL_EAP_PEAP, 26, "alice", "guess", 0, none, none, kRejected},
      {"PEAP, unknown identity", "CorpPeap", VOWL_EAP_PEAP, 26, "mallory", "secret", 0, none, none, kRejected},
      {"TTLS where the server speaks PEAP", "CorpPeap", VOWL_EAP_TTLS, 72, "alice", "secret", 0, none, none, kRejected},
      {"PEAP, another authority chosen", "CorpPeap", VOWL_EAP_PEAP, 26, "alice", "secret", 1, other, none, kTimeout},
      {"PEAP, another authority but no validation", "CorpPeap", VOWL_EAP_PEAP, 26, "alice", "secret", 0, other, none, 0},
      {"TLS with the client certificate", "CorpTls", VOWL_EAP_TLS, 0, "alice", "", 1, ca, alice, 0},
      {"TLS with an expired certificate", "CorpTls", VOWL_EAP_TLS, 0, "alice", "", 1, ca, old, kRejected},
      {"TLS without a certificate", "CorpTls", VOWL_EAP_TLS, 0, "alice", "", 1, ca, none, kRejected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto events = Join(c.ssid, c.method, c.inner, c.id, c.password, c.serverCert, c.ca, c.user);
    auto has = [&](DWORD code) { return std::find(events.begin(), events.end(), code) != events.end(); };
    // Checks both that the expected outcome is present and that the other two are absent.
    EXPECT_EQ(has(0), c.result == 0);
    EXPECT_EQ(has(kRejected), c.result == kRejected);
    EXPECT_EQ(has(kTimeout), c.result == kTimeout);
  }
  // A server whose authority the system does not trust is refused even for "any".
  const std::string world = std::string("[Certificates]\nSystemRoots=0\n") +
                            "[Adapter0]\nDescription=Lab adapter\nHardwareID=HW1\n"
                            "[Network0]\nSSID=CorpPeap\nBSSID=00:1C:F0:30:00:01\nSecurity=WPA2\nIdentity=alice\n"
                            "Password=secret\nServerCA=" + ca_ + "\n";
  ASSERT_EQ(SIM_LoadScenarioText(world.c_str()), 1);
  const auto events = Join("CorpPeap", VOWL_EAP_PEAP, 26, "alice", "secret", 1, none, none);
  EXPECT_NE(std::find(events.begin(), events.end(), kTimeout), events.end());
}

TEST(SimCertScenario, BadCertificateKeysAreRefused) {
  // Resets first, since this test has no fixture to load a world for it.
  SIM_Reset();
  // SystemRoots must be a value the loader accepts, so "maybe" fails the whole load.
  EXPECT_EQ(SIM_LoadScenarioText("[Certificates]\nSystemRoots=maybe\n"), 0);
  EXPECT_EQ(SIM_LoadScenarioText("[Certificates]\nFriend=x\n"), 1);  // unknown: named on stderr, left out
  // An unknown EAP method makes the load fail, unlike an unknown certificate key, which is only
  // skipped.
  EXPECT_EQ(SIM_LoadScenarioText("[Network0]\nSSID=x\nEapMethod=PAP\n"), 0);
}

}  // namespace
