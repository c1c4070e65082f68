/*
 * Builds simulated certificate stores from a scenario and judges whether a wireless profile's EAP
 * settings would pass against a simulated network. ROOT gets the scenario's system bundle and root
 * files, and MY gets the scenario's user certificates and then the certificate files in the user
 * directory. Duplicates are matched by SHA-1 and the first one read is kept. A file that cannot be
 * read goes into problems instead of failing the store. JudgeEap rereads the stores on each call
 * and checks the EAP method, the server's authority, and then either the client certificate or the
 * identity and password; it returns 0 or a status code, with a reason in why.
 */
#include "syscerts.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "world.h"

namespace vosim {
namespace {

// Certificates count as the same when their SHA-1 digests are equal.
bool HasCert(const std::vector<StoreCert>& v, const x509::Cert& c) {
  return std::any_of(v.begin(), v.end(), [&](const StoreCert& s) { return s.cert.sha1 == c.sha1; });
}

void AddFile(std::vector<StoreCert>& out, const std::string& path, bool all, bool exportable,
             std::vector<std::string>& problems) {
  std::vector<x509::Cert> certs;
  std::string error;
  bool ok;
  // With all set, the file is read as a bundle and every certificate in it is added; otherwise
  // only one is read.
  if (all) {
    ok = x509::ReadAllFromFile(path, certs, error);
  } else {
    certs.resize(1);
    ok = x509::ReadFile(path, certs[0], error);
  }
  // A bad file skips only itself, so the store keeps every other certificate.
  if (!ok) {
    problems.push_back(path + ": " + error);
    return;
  }
  for (auto& c : certs)
    if (!HasCert(out, c)) out.push_back({std::move(c), exportable});
}

bool CertFileName(const std::string& name) {
  for (const char* ext : {".pem", ".der", ".crt", ".cer"}) {
    const size_t n = strlen(ext);
    // The name must be longer than the extension, so ".pem" alone is rejected; case is ignored, so
    // "A.CRT" matches.
    if (name.size() > n && strcasecmp(name.c_str() + name.size() - n, ext) == 0) return true;
  }
  return false;
}

// The field may fill its buffer with no terminator, so strnlen stops at size.
std::string Field(const char* f, size_t size) { return std::string(f, strnlen(f, size)); }

// A blob key matches only when it holds exactly the certificate's SHA-1 digest.
bool SameBlob(const KX_BLOB_KEY& blob, const x509::Cert& c) {
  return blob.BlobLength == c.sha1.size() && memcmp(blob.BlobData, c.sha1.data(), c.sha1.size()) == 0;
}

const StoreCert* FindByBlob(const std::vector<StoreCert>& v, const KX_BLOB_KEY& blob) {
  for (const auto& s : v)
    if (SameBlob(blob, s.cert)) return &s;
  return nullptr;
}

// The profile's choice authenticates the client with a certificate.
bool UsesClientCert(const WLANPROFILE& p) {
  const ULONG m = p.enumAuthenProtocol;
  // PEAP and FAST count only when enumTunnel is 13.
  return m == VOWL_EAP_TLS || ((m == VOWL_EAP_PEAP || m == VOWL_EAP_FAST) && p.enumTunnel == 13);
}

}  // namespace

std::string UserCertDir() { return StateDir() + "/usercerts"; }

std::vector<StoreCert> ReadCertStore(const CertScenario& scenario, const std::string& store,
                                     std::vector<std::string>& problems) {
  std::vector<StoreCert> out;
  if (store == "ROOT") {
    if (scenario.systemRoots && !scenario.systemRootFile.empty())
      AddFile(out, scenario.systemRootFile, true, false, problems);
    for (const auto& path : scenario.roots) AddFile(out, path, false, false, problems);
  } else if (store == "MY") {
    for (const auto& u : scenario.users) AddFile(out, u.path, false, u.exportable, problems);
    // If the directory is missing, MY holds only the scenario's users; files found here are always
    // exportable.
    if (DIR* d = opendir(UserCertDir().c_str())) {
      std::vector<std::string> names;
      while (dirent* e = readdir(d))
        if (CertFileName(e->d_name)) names.push_back(e->d_name);
      closedir(d);
      // readdir order is unspecified, so sorting keeps the order stable, and the order decides
      // which duplicate is kept.
      std::sort(names.begin(), names.end());
      for (const auto& name : names) AddFile(out, UserCertDir() + "/" + name, false, true, problems);
    }
  }
  return out;
}

std::string ExpiryText(time_t t) {
  struct tm tm {};
  if (!gmtime_r(&t, &tm)) return {};
  char b[32];
  // For example, tm_year 124, tm_mon 0 and tm_mday 5 give "2024/01/05".
  snprintf(b, sizeof b, "%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return b;
}

void FillCertTexts(const x509::Cert& cert, CERT_LIST_EX& entry) {
  snprintf(entry.chIssuedTo, sizeof entry.chIssuedTo, "%s", cert.subjectCN.c_str());
  snprintf(entry.chIssuedBy, sizeof entry.chIssuedBy, "%s", cert.issuerCN.c_str());
  snprintf(entry.chExpirationDate, sizeof entry.chExpirationDate, "%s", ExpiryText(cert.notAfter).c_str());
  entry.chFriendlyName[0] = 0;
}

int JudgeEap(const WLANPROFILE& p, const Network& n, const CertScenario& certs, time_t now, std::string& why) {
  // A negative eapMethod accepts any method.
  if (n.eapMethod >= 0 && p.enumAuthenProtocol != (ULONG)n.eapMethod) {
    why = "the server does not speak EAP method " + std::to_string(p.enumAuthenProtocol);
    return RS_CBS_AU_STATUS_CLIENT_IDENTITY_REJECTED;
  }
  x509::Cert ca;
  // An unreadable CA file counts as no CA, so the server check and the issuer check are skipped.
  const bool haveCa = !n.serverCa.empty() && [&] {
    std::string e;
    return x509::ReadFile(n.serverCa, ca, e);
  }();
  std::vector<std::string> problems;
  // The server's certificate: the profile that validates it needs its authority trusted,
  // and the very one when the profile names one.
  if (p.bServerCert && haveCa) {
    const auto roots = ReadCertStore(certs, "ROOT", problems);
    const bool trusted = HasCert(roots, ca);
    // A CA_cert of length 0 names no authority, so only trust is needed.
    if (!trusted || (p.CA_cert.BlobLength != 0 && !SameBlob(p.CA_cert, ca))) {
      why = trusted ? "the server's certificate is not issued by the chosen authority"
                    : "the server's certificate authority is not trusted";
      return RS_CBS_AU_STATUS_AUTH_TIMEOUT;
    }
  }
  // Certificate methods return before the identity and password check.
  if (UsesClientCert(p)) {
    const auto mine = ReadCertStore(certs, "MY", problems);
    const StoreCert* c = FindByBlob(mine, p.user_cert);
    if (!c) { why = "no client certificate"; return RS_CBS_AU_STATUS_CLIENT_IDENTITY_REJECTED; }
    if (c->cert.ExpiredAt(now) || c->cert.NotYetValidAt(now)) {
      why = "the client certificate is not valid now";
      return RS_CBS_AU_STATUS_CLIENT_IDENTITY_REJECTED;
    }
    if (haveCa && !x509::IssuedBy(c->cert, ca)) {
      why = "the client certificate is not issued by the network's authority";
      return RS_CBS_AU_STATUS_CLIENT_IDENTITY_REJECTED;
    }
    return 0;
  }
  const std::string id = Field(p.chID, sizeof p.chID), pw = Field(p.chPassword, sizeof p.chPassword);
  if (id != n.identity || pw != n.password) {
    why = id != n.identity ? "unknown identity" : "wrong password";
    return RS_CBS_AU_STATUS_CLIENT_IDENTITY_REJECTED;
  }
  return 0;
}

}  // namespace vosim
