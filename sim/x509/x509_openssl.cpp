// The certificate decoder with the crypto library, built as vosim_x509.so (see
// x509_module.h); the rest of the certificate reader is in the world's x509.cpp.
#include "x509_module.h"

#include <climits>
#include <cstring>
#include <memory>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

namespace vosim::x509 {
namespace {

// X509Free and BioFree let unique_ptr release OpenSSL objects through their own free functions, so
// each early return in the decoders frees what was allocated.
struct X509Free { void operator()(X509* x) const { X509_free(x); } };
struct BioFree { void operator()(BIO* b) const { BIO_free(b); } };
using X509Ptr = std::unique_ptr<X509, X509Free>;
using BioPtr = std::unique_ptr<BIO, BioFree>;

// Takes the oldest queued OpenSSL error and then empties the queue, so that a stale error cannot
// be reported by a later call; with nothing queued, only the given text is returned.
std::string LastSslError(const char* what) {
  unsigned long e = ERR_get_error();
  ERR_clear_error();
  if (!e) return what;
  char b[256];
  ERR_error_string_n(e, b, sizeof b);
  return std::string(what) + " (" + b + ")";
}

// Calls i2d twice: first with a null output to learn the length, then to write into a buffer of
// exactly that size. The second call advances the local pointer p, not out. A length of zero or
// less gives an empty vector, which callers treat as failure.
template <typename T, typename F>
std::vector<uint8_t> ToDer(const T* v, F i2d) {
  int n = i2d(v, nullptr);
  if (n <= 0) return {};
  std::vector<uint8_t> out((size_t)n);
  unsigned char* p = out.data();
  i2d(v, &p);
  return out;
}

// Prints the name into a memory BIO in the one-line form, converting bytes above 0x7F to UTF-8
// instead of escaping them. Line breaks become spaces so the result stays on one line. A failed
// BIO allocation gives an empty string.
std::string OneLine(const X509_NAME* name) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio) return {};
  const unsigned long flags = (XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB) | ASN1_STRFLGS_UTF8_CONVERT;
  X509_NAME_print_ex(bio.get(), name, 0, flags);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio.get(), &data);
  std::string s(data ? data : "", n > 0 ? (size_t)n : 0);
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

// Only the first commonName entry is used; with none, or one that cannot be converted to UTF-8,
// the whole one-line name stands in.
std::string CommonName(const X509_NAME* name, const std::string& whole) {
  int i = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
  if (i < 0) return whole;
  const ASN1_STRING* s = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, i));
  unsigned char* utf8 = nullptr;
  int n = ASN1_STRING_to_UTF8(&utf8, s);
  if (n < 0) return whole;
  std::string cn((const char*)utf8, (size_t)n);
  OPENSSL_free(utf8);
  return cn;
}

// timegm reads the broken-down time as UTC, matching the Cert fields; a null time or failed
// conversion leaves out unchanged.
bool ToTime(const ASN1_TIME* t, time_t& out) {
  struct tm tm {};
  if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return false;
  out = timegm(&tm);
  return true;
}

// The content bytes of a DER INTEGER (tag 2, short or long length form).
std::vector<uint8_t> IntegerContent(const std::vector<uint8_t>& der) {
  // Example: 02 01 05 gives len 1, off 2 and content {05}; 02 81 80 … gives k 1, len 0x80, off 3.
  // An indefinite length (k 0) or more than four length bytes is refused.
  if (der.size() < 2 || der[0] != 0x02) return {};
  size_t len = der[1], off = 2;
  if (len & 0x80) {
    size_t k = len & 0x7f;
    if (k == 0 || k > 4 || der.size() < 2 + k) return {};
    len = 0;
    for (size_t i = 0; i < k; ++i) len = (len << 8) | der[2 + i];
    off = 2 + k;
  }
  // The length must account for exactly the rest of the bytes; any mismatch, like a zero-length
  // integer, yields empty content, which Fill reports as a missing serial.
  if (off + len != der.size()) return {};
  return std::vector<uint8_t>(der.begin() + (long)off, der.end());
}

// Fills a local Cert and moves it into out only at the end, so out is left untouched on every
// failure.
bool Fill(X509* x, Cert& out, std::string& error) {
  Cert c;
  c.der = ToDer(x, i2d_X509);
  if (c.der.empty()) { error = LastSslError("cannot encode the certificate"); return false; }
  // X509_get_version is zero-based (0 for a v1 certificate), hence the +1.
  c.version = (int)X509_get_version(x) + 1;
  const X509_NAME* subject = X509_get_subject_name(x);
  const X509_NAME* issuer = X509_get_issuer_name(x);
  if (!subject || !issuer) { error = "certificate without names"; return false; }
  c.subject = OneLine(subject);
  c.issuer = OneLine(issuer);
  c.subjectCN = CommonName(subject, c.subject);
  c.issuerCN = CommonName(issuer, c.issuer);
  c.subjectDer = ToDer(subject, i2d_X509_NAME);
  c.issuerDer = ToDer(issuer, i2d_X509_NAME);
  c.serialDer = ToDer(X509_get0_serialNumber(x), i2d_ASN1_INTEGER);
  c.serialBytes = IntegerContent(c.serialDer);
  if (c.serialBytes.empty()) { error = "certificate without a serial number"; return false; }
  if (!ToTime(X509_get0_notBefore(x), c.notBefore) || !ToTime(X509_get0_notAfter(x), c.notAfter)) {
    error = "certificate with an unreadable validity";
    return false;
  }
  // The thumbprint is taken over the re-encoded DER held in c.der.
  SHA1(c.der.data(), c.der.size(), c.sha1.data());
  // Only the names are compared here; no signature is checked.
  c.selfIssued = X509_NAME_cmp(subject, issuer) == 0;
  out = std::move(c);
  return true;
}

// Any occurrence of "-----BEGIN" anywhere in the data selects the PEM path.
bool LooksLikePem(const uint8_t* data, size_t size) {
  static const char kBegin[] = "-----BEGIN";
  return size >= sizeof kBegin - 1 && memmem(data, size, kBegin, sizeof kBegin - 1) != nullptr;
}

// d2i_X509 takes a long length, so larger sizes are refused before the cast.
X509Ptr FromDer(const uint8_t* data, size_t size) {
  if (size > (size_t)LONG_MAX) return nullptr;
  const unsigned char* p = data;
  X509Ptr x(d2i_X509(nullptr, &p, (long)size));
  // Trailing bytes after the certificate make it something else.
  if (x && p != data + size) x.reset();
  return x;
}

// DER input yields exactly one certificate. PEM input is read until no further certificate parses;
// entries Fill rejects are skipped, the first rejection's reason is kept, and it is reported only
// if nothing was read. Success clears error.
bool DecodeAll(const uint8_t* data, size_t size, std::vector<Cert>& out, std::string& error) {
  out.clear();
  ERR_clear_error();
  if (!data || size == 0) { error = "empty certificate data"; return false; }
  if (!LooksLikePem(data, size)) {
    X509Ptr x = FromDer(data, size);
    if (!x) { error = LastSslError("not a DER certificate"); return false; }
    Cert c;
    if (!Fill(x.get(), c, error)) return false;
    out.push_back(std::move(c));
    return true;
  }
  // BIO_new_mem_buf takes an int length.
  if (size > (size_t)INT_MAX) { error = "certificate data too large"; return false; }
  BioPtr bio(BIO_new_mem_buf(data, (int)size));
  if (!bio) { error = "out of memory"; return false; }
  for (;;) {
    X509Ptr x(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!x) break;
    Cert c;
    std::string e;
    if (Fill(x.get(), c, e)) out.push_back(std::move(c));
    else if (error.empty()) error = e;
  }
  // The read that ends the loop leaves an error queued; clearing it keeps it out of later reports.
  ERR_clear_error();
  if (out.empty()) {
    if (error.empty()) error = "no PEM certificate";
    return false;
  }
  error.clear();
  return true;
}

// Both certificates are parsed again from their DER. The issuer's key from X509_get0_pubkey is not
// owned here and is not freed; X509_verify must return exactly 1.
bool SignedBy(const Cert& child, const Cert& issuer) {
  if (child.issuerDer != issuer.subjectDer) return false;
  X509Ptr c = FromDer(child.der.data(), child.der.size());
  X509Ptr i = FromDer(issuer.der.data(), issuer.der.size());
  if (!c || !i) return false;
  EVP_PKEY* key = X509_get0_pubkey(i.get());
  bool ok = key && X509_verify(c.get(), key) == 1;
  ERR_clear_error();
  return ok;
}

constexpr ModuleOps kOps{DecodeAll, SignedBy};

}  // namespace
}  // namespace vosim::x509

// Default visibility keeps the entry findable by dlsym; any other version value gets null, which
// the loader treats as a module of another version.
extern "C" __attribute__((visibility("default"))) const vosim::x509::ModuleOps* vosim_x509_module(int version) {
  return version == vosim::x509::kModuleVersion ? &vosim::x509::kOps : nullptr;
}
