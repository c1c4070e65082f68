// The profile editor's 802.1X and certificate pages on the simulated driver library, with
// a root authority and a user certificate made by the test.
#pragma once

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "MessageBoxForm.h"
#include "ProfileEditSecurityPages.h"
#include "RecordMaps.h"
#include "profileedit_fixture.h"
#include "testcerts.h"

using vosim::testcerts::Factory;

class Dot1xTest : public ProfileEditTest {
 protected:
  void SetUp() override {
    ProfileEditTest::SetUp();
    char tmpl[] = "/tmp/vo-dot1x-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    certs_ = std::make_unique<Factory>(dir_ + "/certs");
    ca_ = certs_->SelfSigned("ca.der", "Corvane Test CA", {.pem = false});
    client_ = certs_->Issued("client.der", "Station Alice", "ca.der", {.pem = false});
  }
  void Start(int os, int adapterType = 4, const std::string& extra = "") {
    ProfileEditTest::Start(os, adapterType, extra);
    Application->CreateForm(FormMessageBox);
    // Message boxes are answered with OK and remembered.
    VclTest::OnModal("TFormMessageBox", [this](TForm* f) {
      auto* m = static_cast<TFormMessageBox*>(f);
      messages_.push_back(m->m_strMessage);
      m->SetModalResult(mrOk);
    });
  }
  void TearDown() override {
    ProfileEditTest::TearDown();
    FormMessageBox = nullptr;
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  void StartWithCerts(int os, bool userCerts = true) {
    Start(os, 4, "[Certificates]\nSystemRoots=0\nRoot=" + ca_ + "\n" + (userCerts ? "User=" + client_ + "\n" : ""));
  }
  TFrameProfileEdit8021X* X() const { return E()->FrameProfileEdit8021X; }
  void ChooseMethod(int method) {
    SelectValue(X()->cBoxEAPMethod, method);
    X()->cBoxEAPMethodChange(X()->cBoxEAPMethod);
  }
  void ChooseInner(int code) {
    SelectValue(X()->cBoxTunnelAuthen, code);
    X()->cBoxTunnelAuthenChange(X()->cBoxTunnelAuthen);
  }
  // The SHA-1 of a DER file: its thumbprint.
  static std::array<uint8_t, 20> Thumbprint(const std::string& derPath) {
    std::ifstream f(derPath, std::ios::binary);
    const std::string der((std::istreambuf_iterator<char>(f)), {});
    std::array<uint8_t, 20> out{};
    SHA1(reinterpret_cast<const unsigned char*>(der.data()), der.size(), out.data());
    return out;
  }

  // A TLS profile of the network CorvaneCorp that uses the client certificate and checks the
  // server's name and authority (a thumbprint).
  WLANPROFILE TlsProfile(const std::string& name, const std::array<uint8_t, 20>& ca) const {
    WLANPROFILE p = MakeProfile(name.c_str(), Ndis802_11AuthModeWPA2, Ndis802_11Encryption3Enabled);
    memcpy(p.SSID.Ssid, "CorvaneCorp", 11);
    p.wepDefaultKey = 1;
    p.enumAuthenProtocol = VOWL_EAP_TLS;
    strcpy(p.chID, "alice");
    p.bClientCert = 1;
    const auto mine = Thumbprint(client_);
    p.user_cert.BlobLength = 20;
    std::copy(mine.begin(), mine.end(), p.user_cert.BlobData);
    p.bServerCert = 1;
    strcpy(p.chServerName, "radius.corvane.example");
    p.CA_cert.BlobLength = 20;
    std::copy(ca.begin(), ca.end(), p.CA_cert.BlobData);
    return p;
  }

  std::string dir_, ca_, client_;
  std::unique_ptr<Factory> certs_;
  std::vector<std::string> messages_;
};
