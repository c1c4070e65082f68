// The system's certificate stores as the client driver library lists them: "ROOT" holds the
// system's trusted certificates and those the scenario names, "MY" the user's certificates
// the scenario names or the state directory holds ("usercerts").  The stores are read from
// their files at every listing, so a certificate placed there shows at the next one.  An
// 802.1X network judges a connection's method, credentials and certificates against them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "VoWLAPI.h"
#include "x509.h"

namespace vosim {

struct CertScenario;
struct Network;

struct StoreCert {
  x509::Cert cert;
  bool exportable = true;  // the private key that goes with it may be exported
};

// The certificates of store "ROOT" or "MY" (any other name: none), each once.  Files that
// cannot be read are left out and named in problems.
std::vector<StoreCert> ReadCertStore(const CertScenario& scenario, const std::string& store,
                                     std::vector<std::string>& problems);

// The directory of the user's own certificates in the state directory.
std::string UserCertDir();

// "YYYY/MM/DD" of a UTC time.
std::string ExpiryText(time_t t);

// The four texts of a listed certificate: Issued To and Issued By are the common names
// (the whole name when there is none), the expiry comes from notAfter, no friendly name.
// The blob is left to the caller.
void FillCertTexts(const x509::Cert& cert, CERT_LIST_EX& entry);

// How an 802.1X network answers a connection with profile p: 0 accepted,
// RS_CBS_AU_STATUS_CLIENT_IDENTITY_REJECTED when the server refuses the client (method,
// identity, password or client certificate), RS_CBS_AU_STATUS_AUTH_TIMEOUT when the client
// refuses the server's certificate and the exchange runs out.  why tells which.
int JudgeEap(const WLANPROFILE& p, const Network& n, const CertScenario& certs, time_t now, std::string& why);

}  // namespace vosim
