// The profile editor with the certificate library beside the driver library, an empty
// certificate store and certificates made for the test: an AS certificate that issued three
// user certificates, and a user certificate of another AS.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "VoCertMgr.h"
#include "profileedit_fixture.h"
#include "testcerts.h"

class WapiCertTest : public ProfileEditTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Without VoCertMgr.dll in the program directory (before Start).
  void RemoveCertLibrary();
  // Installs through the library directly, as another program would.
  int Install(const std::string& user, const std::string& as);
  // The identities the library gives for store entry `pos`.
  std::vector<uint8_t> UserIdentity(int pos);
  std::vector<uint8_t> ASIdentity(int pos);
  // Answers every message box with OK, keeping its text.
  void AnswerMessages();
  std::vector<std::string> messages_;

  std::unique_ptr<vosim::testcerts::Factory> certs_;
  std::string as_, user1_, user2_, user3_, foreign_;
  HMODULE certLib_ = nullptr;
  std::unique_ptr<WAPI_CERT_STORE> store_;
};
