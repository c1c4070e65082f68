// Reading X.509 certificates for the simulated certificate stores: PEM or DER files and
// bytes, the fields the stores show (names, validity, serial, thumbprint) and the checks
// they make (self-issued, issued by).  Nothing of the crypto library shows in this header;
// a certificate is plain data and keeps its DER bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace vosim::x509 {

// Files larger than this are refused without being read.
constexpr size_t kMaxFileBytes = 64 * 1024;

struct Cert {
  std::vector<uint8_t> der;          // the whole certificate
  int version = 0;                   // 1, 2 or 3
  std::string subject, issuer;       // one-line names, "C = CN, O = Org, CN = Name" (UTF-8)
  std::string subjectCN, issuerCN;   // common names; the one-line name when there is none
  std::vector<uint8_t> subjectDer;   // the names in DER, as they are in the certificate
  std::vector<uint8_t> issuerDer;
  std::vector<uint8_t> serialDer;    // the serial number as a DER INTEGER (tag, length, content)
  std::vector<uint8_t> serialBytes;  // the INTEGER's content bytes, most significant first
                                     // (a leading 0 keeps a high first bit positive)
  time_t notBefore = 0, notAfter = 0;  // UTC
  std::array<uint8_t, 20> sha1{};      // thumbprint: SHA-1 of der
  bool selfIssued = false;             // issuer name equals subject name

  // "YYYY-MM-DD HH:MM:SS" in UTC.
  std::string NotBeforeText() const;
  std::string NotAfterText() const;
  // Upper-case hexadecimal, no separators.
  std::string ThumbprintHex() const;
  bool ExpiredAt(time_t now) const { return now > notAfter; }
  bool NotYetValidAt(time_t now) const { return now < notBefore; }
};

// One certificate from DER or PEM bytes (the first PEM certificate when there are several).
// False with a reason on anything else.
bool Parse(const uint8_t* data, size_t size, Cert& out, std::string& error);
// Every certificate of a PEM bundle, or the one DER certificate.  False when none can be read.
bool ParseAll(const uint8_t* data, size_t size, std::vector<Cert>& out, std::string& error);
// Read a regular file of at most maxBytes and parse it as above.
bool ReadFile(const std::string& path, Cert& out, std::string& error, size_t maxBytes = kMaxFileBytes);
bool ReadAllFromFile(const std::string& path, std::vector<Cert>& out, std::string& error,
                     size_t maxBytes = 4 * 1024 * 1024);

// The child names the issuer as its issuer and carries a signature the issuer's key verifies.
bool IssuedBy(const Cert& child, const Cert& issuer);

std::string FormatUtc(time_t t);

}  // namespace vosim::x509
