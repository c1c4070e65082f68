/*
 * Prepares a profile-editor test around the WAPI certificate library: SetUp links the library into
 * the test directory, writes the language strings whose texts the tests compare against, loads the
 * library, empties its store and makes the certificates. The helpers resolve the library's exports
 * by name on each call and work on the fixture's own store_, so they see what the program has
 * stored, not what it shows. AnswerMessages must run before code that opens a message box; each
 * box is then closed with OK and its text is added to messages_.
 */
#include "wapicert_fixture.h"

#include <filesystem>
#include <fstream>

#include "MessageBoxForm.h"
#include "vosim.h"

namespace fs = std::filesystem;

namespace {
// Looks the export up by name and casts it to the function type F, going through void* to get from
// the procedure pointer type to F.
template <class F>
F Bind(HMODULE lib, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
}
// Pads the path with NULs to 256 characters, so the library is handed a 256-character buffer; a
// longer path is cut to its first 256 characters.
std::string Path256(const std::string& p) {
  std::string s = p;
  s.resize(256, '\0');
  return s;
}
}  // namespace

void WapiCertTest::SetUp() {
  ProfileEditTest::SetUp();
  const fs::path lib = fs::path(dir_) / "VoCertMgr.dll";
  // symlink_status also sees a dangling link, so a link left in the directory is not created a
  // second time; the library itself stays in VO_BIN_DIR.
  if (!fs::exists(fs::symlink_status(lib))) fs::create_symlink(fs::path(getenv("VO_BIN_DIR")) / "VoCertMgr.dll", lib);
  // Only these keys get texts; the tests match message boxes by exactly these strings.
  std::ofstream(fs::path(dir_) / "Languages" / "Lang_USA.ini")
      << "[Strings]\nSTR_CORVANE_CONFIG_TITLE=Corvane Test Utility\nSTR_TRAY_EXIT=Exit\n"
      << "STR_AUTO=Auto\nSTR_MANUAL=Manual\nSTR_NO_USER_CERT=No user certificate\n"
      << "STR_SELECT_USER_CERT=Select a user certificate\nSTR_SELECT_AS_CERT=Select an AS certificate\n"
      << "STR_MSG_INSTALL_CERT_STA_ERR=Bad user certificate\nSTR_MSG_INSTALL_CERT_AS_ERR=Bad AS certificate\n"
      << "STR_MSG_INSTALL_CERT_AS_ISSUER_SUBJECT=AS not self-issued\n"
      << "STR_MSG_INSTALL_CERT_AS_ISSUER_SUBJECT2=Extra AS not self-issued\n"
      << "STR_MSG_INSTALL_CERT_STA_AS_NOT_MATCH=Not issued by that AS\n"
      << "STR_MSG_INSTALL_CERT_EXIST=Installed already\nSTR_MSG_INSTALL_CERT_MAX_SIZE=Store full\n"
      << "STR_NOSELECTEDITEM=Nothing selected\n";
  // The same copy the program finds in its directory, so the test and the program share one store.
  certLib_ = LoadLibraryA(lib.c_str());
  ASSERT_NE(certLib_, nullptr);
  // Every test starts with no certificates in the store.
  Bind<decltype(&SIM_ClearWapiCerts)>(certLib_, "SIM_ClearWapiCerts")();
  certs_ = std::make_unique<vosim::testcerts::Factory>(dir_ + "/certs");
  as_ = certs_->SelfSigned("as.cer", "Test AS");
  // The serials are set so that tests can check their text: 0x12 0x34 shows as "1234", 0x80 0x02
  // as "8002", 0x03 as "03".
  user1_ = certs_->Issued("user1.cer", "Station One", "as.cer", {.serial = {0x12, 0x34}});
  user2_ = certs_->Issued("user2.cer", "Station Two", "as.cer", {.serial = {0x80, 0x02}});
  user3_ = certs_->Issued("user3.cer", "Station Three", "as.cer", {.serial = {0x03}});
  certs_->SelfSigned("other-as.cer", "Other AS");
  // foreign_ is the only certificate of the other AS, used for the "not issued by that AS" case.
  foreign_ = certs_->Issued("foreign.cer", "Station Foreign", "other-as.cer");
  store_ = std::make_unique<WAPI_CERT_STORE>();
}

void WapiCertTest::TearDown() {
  ProfileEditTest::TearDown();
  // Nulled after the base TearDown, so the next AnswerMessages creates a new box.
  FormMessageBox = nullptr;  // destroyed with the other forms
  // Freed after the forms are gone.
  if (certLib_) FreeLibrary(certLib_);
  certLib_ = nullptr;
}

// Has an effect only before Start, when the program loads the library from this directory.
void WapiCertTest::RemoveCertLibrary() { fs::remove(fs::path(dir_) / "VoCertMgr.dll"); }

// Returns the library's own result code, which the tests compare with VOCERT_OK.
int WapiCertTest::Install(const std::string& user, const std::string& as) {
  return Bind<PFN_VoCertMgr_WriteUserASCert>(certLib_, "VoCertMgr_WriteUserASCert")(
      store_.get(), Path256(user).c_str(), Path256(as).c_str());
}

std::vector<uint8_t> WapiCertTest::UserIdentity(int pos) {
  // Reads the store first, so that pos indexes what is stored now, including installs made since
  // the last read.
  Bind<PFN_VoCertMgr_GetCert>(certLib_, "VoCertMgr_GetCert")(store_.get());
  const WAPI_CERT_INFO& u = store_->certs[pos].userCert;
  WAPI_IDENTITY id{};
  // The user identity is asked for with kind 1 and both keys; ASIdentity asks with kind 0, the AS
  // key and 0.
  Bind<PFN_VoCertMgr_GetIdentity>(certLib_, "VoCertMgr_GetIdentity")(1, u.nIdentityKey1, u.nIdentityKey2, &id);
  return std::vector<uint8_t>(id.data, id.data + id.nLength);
}

std::vector<uint8_t> WapiCertTest::ASIdentity(int pos) {
  Bind<PFN_VoCertMgr_GetCert>(certLib_, "VoCertMgr_GetCert")(store_.get());
  WAPI_IDENTITY id{};
  Bind<PFN_VoCertMgr_GetIdentity>(certLib_, "VoCertMgr_GetIdentity")(0, store_->certs[pos].asCert.nIdentityKey1, 0, &id);
  return std::vector<uint8_t>(id.data, id.data + id.nLength);
}

void WapiCertTest::AnswerMessages() {
  // Creates the box once, so the hook below has a form to show.
  if (!FormMessageBox) Application->CreateForm(FormMessageBox);
  VclTest::OnModal("TFormMessageBox", [this](TForm* f) {
    auto* m = static_cast<TFormMessageBox*>(f);
    messages_.push_back(m->m_strMessage);
    m->BtnOKClick(m);
  });
}
